// The user profiles and the flashlight settings.
#pragma once

#include "items/ObjectPhoneItem.h"

class CProfiles : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CProfiles)

  void LoadFromCsv(CCsvFile& file) override;
};

// One profile: its index, name and ringing and alert settings.
#pragma once

#include "items/ObjectPhoneItem.h"

class CProfile : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CProfile)

  void LoadFromCsv(CCsvFile& file) override;
};

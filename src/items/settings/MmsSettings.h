// The MMS settings.
#pragma once

#include "items/ObjectPhoneItem.h"

class CMmsSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMmsSettings)

  void LoadFromCsv(CCsvFile& file) override;
};

// One GPRS setting group.
#pragma once

#include "items/ObjectPhoneItem.h"

class CGprsSettingGroup : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CGprsSettingGroup)

  void LoadFromCsv(CCsvFile& file) override;
};

// The GPRS setting groups and the active one.
#pragma once

#include "items/ObjectPhoneItem.h"

class CGprsSettingGroups : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CGprsSettingGroups)

  void LoadFromCsv(CCsvFile& file) override;
};

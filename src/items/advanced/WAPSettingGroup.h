// One WAP setting group.
#pragma once

#include "items/ObjectPhoneItem.h"

class CWAPSettingGroup : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPSettingGroup)

  void LoadFromCsv(CCsvFile& file) override;
};

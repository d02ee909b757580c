// The settings of one bearer of one WAP setting group.
#pragma once

#include "items/ObjectPhoneItem.h"

class CWAPBearer : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPBearer)

  void LoadFromCsv(CCsvFile& file) override;
  // Gives the bearer this setting group number unless it has one.
  void SetSettingGroupIfMissing(int group);
};

// One caller group: number, name, tone, icon and vibration, each at most once.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCallerGroup : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCallerGroup)

  void LoadFromCsv(CCsvFile& file) override;
};

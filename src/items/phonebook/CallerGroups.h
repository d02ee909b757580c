// The caller groups of the phone, one record per group slot.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCallerGroups : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCallerGroups)

  void LoadFromCsv(CCsvFile& file) override;
};

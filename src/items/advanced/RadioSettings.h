// The FM radio channels and channel sets.
#pragma once

#include "items/ObjectPhoneItem.h"

class CRadioSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CRadioSettings)

  void LoadFromCsv(CCsvFile& file) override;
};

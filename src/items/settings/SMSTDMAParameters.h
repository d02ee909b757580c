// One TDMA message parameter set.
#pragma once

#include "items/ObjectPhoneItem.h"

class CSMSTDMAParameters : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CSMSTDMAParameters)

  void LoadFromCsv(CCsvFile& file) override;
};

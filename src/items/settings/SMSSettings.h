// The general message flags and the numbered GSM and TDMA parameter sets.
#pragma once

#include "items/ObjectPhoneItem.h"

class CSMSSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CSMSSettings)

  void LoadFromCsv(CCsvFile& file) override;
};

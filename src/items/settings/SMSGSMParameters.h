// One GSM message parameter set.
#pragma once

#include "items/ObjectPhoneItem.h"

class CSMSGSMParameters : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CSMSGSMParameters)

  void LoadFromCsv(CCsvFile& file) override;
};

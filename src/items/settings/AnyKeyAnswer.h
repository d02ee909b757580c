// Whether any key answers a call.
#pragma once

#include "items/ObjectPhoneItem.h"

class CAnyKeyAnswer : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CAnyKeyAnswer)

  void LoadFromCsv(CCsvFile& file) override;
};

// One stored FM radio channel.
#pragma once

#include "items/ObjectPhoneItem.h"

class CRadioChannel : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CRadioChannel)

  void LoadFromCsv(CCsvFile& file) override;
};

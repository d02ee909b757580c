// One FM radio channel set.
#pragma once

#include "items/ObjectPhoneItem.h"

class CRadioChannelSet : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CRadioChannelSet)

  void LoadFromCsv(CCsvFile& file) override;
};

// One FM radio channel set: one byte per position, the index of the channel stored there or
// 255 for an empty position.
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclRadioChannelSet;

class CRadioChannelSet : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CRadioChannelSet)

  void LoadFromCsv(CCsvFile& file) override;
  // Fills the new set from the phone's; a value that cannot be read is reported and left out.
  virtual void ReadChannelSet(CTaskContext& ctx, IQclRadioChannelSet& set);
};

// One stored FM radio channel.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

struct IQclRadioChannel;

class CRadioChannel : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CRadioChannel)

  void LoadFromCsv(CCsvFile& file) override;
  // Fills the new channel from the phone's; a value that cannot be read is reported and left out.
  virtual void ReadChannel(CTaskContext& ctx, IQclRadioChannel& channel);
  // Puts the name and the frequency into a channel of the phone; the phone decides the others.
  virtual void FillChannel(CTaskContext& ctx, IQclRadioChannel& channel);

  // The index the channel sets refer to it by; 255 (an empty position, which names no
  // channel) when it has none.
  LONG GetChannelIndex() const;

 private:
  void ReportFlagsNotSet(CTaskContext& ctx, IQclRadioChannel& channel);
};

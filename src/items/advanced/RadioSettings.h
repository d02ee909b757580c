// The FM radio channels and channel sets. A write rebuilds the phone's channels: the phone is
// cleared, each channel in memory is created once (those the sets name first, so the sets can
// refer to their new indexes), and the sets' positions are filled from 0.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

struct IQclRadioService;
struct IQclRadioChannelSet;
class CRadioChannelSet;

class CRadioSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CRadioSettings)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  class CChannelWriter;

  void Read(CTaskContext& ctx, IQclRadioService& radio);
  // Reads the channels; false when the read must end.
  bool ReadChannels(CTaskContext& ctx, IQclRadioService& radio);
  void ReadSets(CTaskContext& ctx, IQclRadioService& radio);
  void Clear(CTaskContext& ctx, IQclRadioService& radio);
  void Write(CTaskContext& ctx, IQclRadioService& radio);
  // Runs `work` with the radio service of the task; a service that cannot be had is reported.
  template <class Work>
  void WithRadio(CTaskContext& ctx, Work work);
};

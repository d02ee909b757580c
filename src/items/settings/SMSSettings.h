// The general message flags and the numbered GSM and TDMA parameter sets.
#pragma once

#include <optional>

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

struct IQclSmsSettings;

class CSMSSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CSMSSettings)

  // Read and erase count the phone's sets once per kind the phone has.
  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  // Legacy models are only read: writing and erasing leave them alone.
  void WriteToPhone(CTaskContext& ctx) override;
  // Clears each GSM set's service centre number; TDMA sets are walked but keep their values.
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  void CountSets(CTaskContext& ctx);
  void CountLegacySets(CTaskContext& ctx);
  void ReadLegacy(CTaskContext& ctx);
  void ReadCurrent(CTaskContext& ctx);
  void ReadGeneral(CTaskContext& ctx, IQclSmsSettings& sms);
  void WriteCurrent(CTaskContext& ctx);
  void WriteGeneral(CTaskContext& ctx, IQclSmsSettings& sms);
  void EraseCurrent(CTaskContext& ctx);
  void EraseGsmSets(CTaskContext& ctx, IQclSmsSettings& sms);
  void EraseTdmaSets(CTaskContext& ctx, IQclSmsSettings& sms);
  template <class Record, class SetInterface>
  void ReadSets(CTaskContext& ctx, IQclSmsSettings& sms, LONG kind, int pit, bool stopAtFailure);
  template <class Record, class SetInterface>
  void WriteSets(CTaskContext& ctx, IQclSmsSettings& sms, LONG kind, int pit);
};

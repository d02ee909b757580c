// The MMS settings.
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclMmsSettings;

class CMmsSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMmsSettings)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  // Legacy models have no MMS service: nothing is read, written or erased there.
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  // Sends the phone's reset values; the memory keeps what it holds.
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  void Read(CTaskContext& ctx);
  void Write(CTaskContext& ctx);
  void Erase(CTaskContext& ctx);
  // Stores the settings object on the phone; false once a failure is reported.
  bool Put(CTaskContext& ctx, IQclMmsSettings& settings);
};

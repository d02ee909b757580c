// The contacts of the phone memory (200) and of the SIM card (225).
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

class CContacts : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CContacts)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  void ReadMemory(CTaskContext& ctx, LONG memory, LONG storage, int pit);
  void ReadLegacyMemory(CTaskContext& ctx, LONG memory, int pit);
  void EraseMemory(CTaskContext& ctx, LONG memory, LONG storage, int pit);
  // One request that empties the phone memory and resets every caller group.
  void ClearPhonebook(CTaskContext& ctx);
  void WriteContacts(CTaskContext& ctx, int pit, bool toSim);
  int CountChildren(int pit) const;
  // Adds the entries the memory holds to the progress total.
  void CountMemory(CTaskContext& ctx, LONG memory, LONG storage);
  void CountLegacyMemory(CTaskContext& ctx, LONG memory);
};

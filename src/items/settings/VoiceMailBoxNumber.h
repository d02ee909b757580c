// The voice mailbox number, kept by the phone as an entry of its own in the phonebook.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"
#include "platform/unknown.h"

struct IQclPhonebookEntry;

class CVoiceMailBoxNumber : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMailBoxNumber)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  // The old entry's deletion and the new entry.
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  // Legacy models keep the number read-only.
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  void ReadLegacy(CTaskContext& ctx);
  void ReadCurrent(CTaskContext& ctx);
  // The number's entry from the location on; null when there is none (a failure reported).
  tsl::com::ComPtr<IQclPhonebookEntry> FindEntry(CTaskContext& ctx, LONG& location);
  void EraseEntry(CTaskContext& ctx);
  void WriteEntry(CTaskContext& ctx);
};

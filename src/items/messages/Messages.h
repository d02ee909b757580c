// The message area: voice memos, own folders and the five message lists.
#pragma once

#include "items/ObjectPhoneItem.h"

class CMessages : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMessages)

  // Each task reaches the voice memo list when the message area is chosen. The folders and
  // their messages are not yet read, written or erased on the phone.
  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  CObjectPhoneItem& VoiceMemos() const;
};

// The notes: one record per note on the phone.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarNotes : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarNotes)

  // Reading and erasing count one unit however many notes there are.
  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  // Deletes every note on the phone, then adds every record.
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;
};

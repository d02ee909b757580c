// The to-do list: the phone's to-do entries of type 0, one record each.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarTodoList : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarTodoList)

  // Erasing counts what reading does: every entry on the phone.
  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  // Deletes the phone's to-dos, then adds every record.
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  // Deletes the phone's entries: all of them, or only the to-dos (type 0).
  void DeleteEntries(CTaskContext& ctx, bool todosOnly);
};

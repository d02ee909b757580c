// One note: its type and, for a text note, its text.
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclNotepadItem;

class CCalendarNote : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarNote)

  // Adds the note to the phone; the notes chose it for the task.
  void WriteToPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;
  // Fills the record from a note of the phone.
  virtual void ReadNoteItem(CTaskContext& ctx, IQclNotepadItem& item);
};

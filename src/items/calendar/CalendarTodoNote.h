// One to-do: its text and priority.
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclTodoData;

class CCalendarTodoNote : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarTodoNote)

  // Creates a to-do on the phone from the selected values; the record's status stays.
  void WriteToPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;
  // Fills the record from the fields of a phone entry.
  virtual void ReadTodoData(CTaskContext& ctx, IQclTodoData& data);
};

// One to-do: its text and priority.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarTodoNote : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarTodoNote)

  void LoadFromCsv(CCsvFile& file) override;
};

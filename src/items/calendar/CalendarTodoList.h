// The to-do list.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarTodoList : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarTodoList)

  void LoadFromCsv(CCsvFile& file) override;
};

// The common base of the calendar entry classes; its own map is empty.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarItem : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarItem)

  // Every entry is one line of a backup file: all nine entry classes load in the record form.
  void LoadFromCsv(CCsvFile& file) override;
};

// A second-generation reminder entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarReminder2 : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarReminder2)

  void ReadEntryData(CTaskContext& ctx, tsl::com::ComPtr<IUnknown> data) override;
  // A reminder has no kind on the indexed calendar: the base FillIndexedEntry stays.
  void FillCalendarItem(CTaskContext& ctx, tsl::com::ComPtr<IQclCalendarItem> item) override;
};

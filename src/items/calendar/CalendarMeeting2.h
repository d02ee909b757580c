// A second-generation meeting entry.
#pragma once

#include "items/calendar/CalendarItem.h"

// Passes a meeting unchanged to items of its own generation and converts it for the indexed
// calendar, where some fields are dropped.
class CCalendarMeeting2 : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarMeeting2)

  void ReadEntryData(CTaskContext& ctx, tsl::com::ComPtr<IUnknown> data) override;
  void FillCalendarItem(CTaskContext& ctx, tsl::com::ComPtr<IQclCalendarItem> item) override;
  void FillIndexedEntry(CTaskContext& ctx, tsl::com::ComPtr<IQclCalendarEntry> entry) override;
};

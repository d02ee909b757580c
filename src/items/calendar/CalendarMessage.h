// A first-generation memo entry.
#pragma once

#include "items/calendar/CalendarItem.h"

// Reads a memo from the legacy or the indexed calendar and writes it to an indexed entry or,
// converted, to a second-generation item.
class CCalendarMessage : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarMessage)

  void ReadEntryData(CTaskContext& ctx, tsl::com::ComPtr<IUnknown> data) override;
  void FillCalendarItem(CTaskContext& ctx, tsl::com::ComPtr<IQclCalendarItem> item) override;
  void FillIndexedEntry(CTaskContext& ctx, tsl::com::ComPtr<IQclCalendarEntry> entry) override;
};

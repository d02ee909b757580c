/*
 * Reads a second-generation reminder and fills a calendar item of the same generation, both
 * through the base class with calendar::kReminder. No value is converted here, and nothing is
 * written for an indexed calendar.
 */
#include "items/calendar/CalendarReminder2.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR2_REMINDER_DATE, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_REMINDER_NOTE, "", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR2_REMINDER_ALARM_TYPE, "", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarReminder2, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarReminder2::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  ReadSecondGeneration(ctx, data.Get(), calendar::kReminder);
}

void CCalendarReminder2::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  FillSecondGenerationItem(ctx, *item, calendar::kReminder);
}

/*
 * Moves a second-generation meeting to and from the phone. Reading it, and filling an item of the
 * same generation, are left to the base class with the field set calendar::kMeeting. Only the
 * indexed calendar needs a conversion here: start time and subject change pits, minutes become an
 * alarm date and hours a recurrence code.
 */
#include "items/calendar/CalendarMeeting2.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR2_MEETING_END_TIME, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_START_TIME, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_SUBJECT, "", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_ALARM_TIME, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_RECURRENCE, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_ALARM_TYPE, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_SECRECY, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_PRIORITY, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_LOCATION, "", VT_BSTR, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarMeeting2, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarMeeting2::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  ReadSecondGeneration(ctx, data.Get(), calendar::kMeeting);
}

void CCalendarMeeting2::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  FillSecondGenerationItem(ctx, *item, calendar::kMeeting);
}

void CCalendarMeeting2::FillIndexedEntry(CTaskContext& ctx, ComPtr<IQclCalendarEntry> entry) {
  const auto data = OpenIndexedEntry(ctx, *entry, QCL_ICAL_MEETING, calendar::kIndexedMeeting, true);
  if (!data) return;
  const Target target{data->Get(), calendar::kIndexedMeeting, PutReport::AdapterError};
  double start = 0.0;
  // The alarm is held as minutes before the start, so the start has to be known before any alarm
  // child is converted.
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (child.GetPit() == PIT_CLDR2_MEETING_START_TIME) start = child.GetDouble();
  });
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    const int pit = child.GetPit();
    switch (pit) {
      case PIT_CLDR2_MEETING_START_TIME:
        if (ctx.IsChosen(pit)) PutUnchanged(ctx, target, child, PIT_CLDR_MEETING_DATE);
        break;
      case PIT_CLDR2_MEETING_SUBJECT:
        if (ctx.IsChosen(pit)) PutUnchanged(ctx, target, child, PIT_CLDR_MEETING_MESSAGE);
        break;
      case PIT_CLDR2_MEETING_ALARM_TIME:
        if (const LONG minutes = child.GetLong(); minutes != -1) {
          // An alarm after the meeting itself rings at its start.
          double alarm = AlarmDateFromMinutes(start, minutes);
          // With start 40000.5, 360 minutes give 40000.25, which stays; -60 minutes lie after the
          // start and become 40000.5.
          if (start != 0.0 && start < alarm) alarm = start;
          PutFor(ctx, target, PIT_CLDR_MEETING_ALARMDATE, alarm, child);
        }
        break;
      case PIT_CLDR2_MEETING_RECURRENCE:
        PutFor(ctx, target, PIT_CLDR_MEETING_RECURRENCE, LONG{RecurrenceCodeFromHours(child.GetLong())}, child);
        break;
      case PIT_CLDR2_MEETING_ALARM_TYPE:
        // Alarm time and alarm type write the same indexed field, and the later put stands: type 0
        // blanks the alarm date as long as its child comes after the alarm time.
        if (child.GetLong() == 0) PutFor(ctx, target, PIT_CLDR_MEETING_ALARMDATE, 0.0, child);
        break;
      // End time, location, secrecy and priority are not carried over.
      default:
        break;
    }
  });
  SetStatus(ITEM_WRITTEN);
}

/*
 * Carries a first-generation meeting between its value children and the phone: it reads from the
 * legacy or the indexed calendar and fills either an indexed entry or a second-generation item.
 * The indexed entry shares this entry's pits, so values go over almost as they are. The newer item
 * has other pits, separate start and end times, an alarm in minutes and a recurrence in hours, so
 * that path converts.
 */
#include "items/calendar/CalendarMeeting.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR_MEETING_DATE, "calendar_meeting_date", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_MEETING_ALARMDATE, "calendar_meeting_alarmdate", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_MEETING_MESSAGE, "calendar_meeting_message", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR_MEETING_RECURRENCE, "calendar_meeting_recurrence", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarMeeting, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarMeeting::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  // The legacy meeting has no recurrence. Keep the date ahead of the alarm: FillIndexedEntry
  // limits the alarm by a date met earlier among the children.
  static constexpr FirstGenerationField kFields[] = {{PIT_CLDR_MEETING_MESSAGE, true, true},
                                                     {PIT_CLDR_MEETING_DATE, true, true},
                                                     {PIT_CLDR_MEETING_ALARMDATE, true, true},
                                                     {PIT_CLDR_MEETING_RECURRENCE, false, true}};
  ReadFirstGeneration(ctx, data.Get(), calendar::kLegacyMeeting, calendar::kIndexedMeeting, kFields);
}

void CCalendarMeeting::FillIndexedEntry(CTaskContext& ctx, ComPtr<IQclCalendarEntry> entry) {
  const auto data = OpenIndexedEntry(ctx, *entry, QCL_ICAL_MEETING, calendar::kIndexedMeeting, false);
  if (!data) return;
  const Target target{data->Get(), calendar::kIndexedMeeting, PutReport::AdapterError};
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    const int pit = child.GetPit();
    if (pit != PIT_CLDR_MEETING_ALARMDATE && ctx.IsChosen(pit)) PutUnchanged(ctx, target, child);
  });
  // An alarm after the meeting itself rings at its start.
  double date = 0.0;
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (child.GetPit() == PIT_CLDR_MEETING_DATE) date = child.GetDouble();
    if (child.GetPit() != PIT_CLDR_MEETING_ALARMDATE) return;
    double alarm = child.GetDouble();
    // With date 40000.5 and alarm 40000.75 the alarm becomes 40000.5; while date is 0 none has
    // been met, and the alarm goes out as it is.
    if (date != 0.0 && date < alarm) alarm = date;
    Put(ctx, target, PIT_CLDR_MEETING_ALARMDATE, alarm);
  });
  SetStatus(ITEM_WRITTEN);
}

void CCalendarMeeting::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  const auto data = OpenItem(ctx, *item, calendar::kMeeting);
  if (!data) return;
  const Target target{data->Get(), calendar::kMeeting, PutReport::Failure};
  // The blanks go first because later puts overwrite them; a meeting without an alarm keeps -1
  // minutes and type 0.
  PutDefaults(ctx, target,
              {{PIT_CLDR2_MEETING_END_TIME, 0.0}, {PIT_CLDR2_MEETING_START_TIME, 0.0},
               {PIT_CLDR2_MEETING_SUBJECT, BSTR(u"")}, {PIT_CLDR2_MEETING_LOCATION, BSTR(u"")},
               {PIT_CLDR2_MEETING_ALARM_TIME, LONG{-1}}, {PIT_CLDR2_MEETING_RECURRENCE, LONG{0}},
               {PIT_CLDR2_MEETING_ALARM_TYPE, LONG{0}}, {PIT_CLDR2_MEETING_SECRECY, LONG{0}},
               {PIT_CLDR2_MEETING_PRIORITY, LONG{32}}});
  double date = 0.0;
  // A pass of its own, so that the alarm below can be measured from the date wherever that child
  // stands. The old entry has a single time, which serves as both end and start.
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (child.GetPit() != PIT_CLDR_MEETING_DATE) return;
    date = child.GetDouble();
    Put(ctx, target, PIT_CLDR2_MEETING_END_TIME, date);
  });
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (!ctx.IsChosen(child.GetPit())) return;
    switch (child.GetPit()) {
      case PIT_CLDR_MEETING_MESSAGE:
        PutUnchanged(ctx, target, child, PIT_CLDR2_MEETING_SUBJECT);
        break;
      case PIT_CLDR_MEETING_DATE:
        PutUnchanged(ctx, target, child, PIT_CLDR2_MEETING_START_TIME);
        break;
      case PIT_CLDR_MEETING_ALARMDATE:
        if (const double alarm = child.GetDouble(); alarm > 0.0) {
          // Date 40000.5 and alarm 40000.25 lie a quarter of a day apart, which gives 360 minutes.
          PutFor(ctx, target, PIT_CLDR2_MEETING_ALARM_TIME, LONG{MinutesBefore(date, alarm)}, child);
          Put(ctx, target, PIT_CLDR2_MEETING_ALARM_TYPE, LONG{2});
        }
        break;
      case PIT_CLDR_MEETING_RECURRENCE:
        PutFor(ctx, target, PIT_CLDR2_MEETING_RECURRENCE, LONG{RecurrenceHoursFromCode(child.GetLong())}, child);
        break;
      default:
        break;
    }
  });
  SetStatus(ITEM_WRITTEN);
}

/*
 * Carries a first-generation memo between its value children and the phone. It reads from the
 * legacy or the indexed calendar, whose memos differ in one field, and fills an indexed entry with
 * the values as they stand. For a second-generation item it lays down blanks, then converts the
 * alarm date to minutes and the recurrence code to hours.
 */
#include "items/calendar/CalendarMessage.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
// A legacy read leaves out the recurrence and an indexed read the alarm date, so code that walks
// the children must cope with either missing.
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR_MESSAGE_DATE, "calendar_message_date", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_MESSAGE_MESSAGE, "calendar_message_msg", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR_MESSAGE_RECURRENCE, "calendar_message_recurrence", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR_MESSAGE_ALARMDATE, "calendar_message_alarmdate", VT_DATE, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarMessage, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarMessage::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  // The third field differs: the legacy calendar keeps an alarm, the indexed one a recurrence.
  static constexpr FirstGenerationField kFields[] = {{PIT_CLDR_MESSAGE_MESSAGE, true, true},
                                                     {PIT_CLDR_MESSAGE_DATE, true, true},
                                                     {PIT_CLDR_MESSAGE_ALARMDATE, true, false},
                                                     {PIT_CLDR_MESSAGE_RECURRENCE, false, true}};
  ReadFirstGeneration(ctx, data.Get(), calendar::kLegacyMemo, calendar::kIndexedMemo, kFields);
}

void CCalendarMessage::FillIndexedEntry(CTaskContext& ctx, ComPtr<IQclCalendarEntry> entry) {
  const auto data = OpenIndexedEntry(ctx, *entry, QCL_ICAL_MEMO, calendar::kIndexedMemo, false);
  if (!data) return;
  // The indexed memo has no alarm: 434 finds no field there.
  const Target target{data->Get(), calendar::kIndexedMemo, PutReport::AdapterError};
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (ctx.IsChosen(child.GetPit())) PutUnchanged(ctx, target, child);
  });
  // Reached even when single puts failed, as those are reported one by one; an entry that could
  // not be opened returns before this.
  SetStatus(ITEM_WRITTEN);
}

void CCalendarMessage::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  const auto data = OpenItem(ctx, *item, calendar::kMemo);
  if (!data) return;
  const Target target{data->Get(), calendar::kMemo, PutReport::Failure};
  // Later puts overwrite these blanks. A memo read from the legacy calendar has no recurrence and
  // keeps 0; one from the indexed calendar has no alarm and keeps -1 minutes with type 0.
  PutDefaults(ctx, target,
              {{PIT_CLDR2_MEMO_END_DATE, 0.0}, {PIT_CLDR2_MEMO_START_DATE, 0.0}, {PIT_CLDR2_MEMO_MESSAGE, BSTR(u"")},
               {PIT_CLDR2_MEMO_RECURRENCE, LONG{0}}, {PIT_CLDR2_MEMO_ALARM_TYPE, LONG{0}},
               {PIT_CLDR2_MEMO_ALARM_TIME, LONG{-1}}, {PIT_CLDR2_MEMO_SECRECY, LONG{0}},
               {PIT_CLDR2_MEMO_PRIORITY, LONG{32}}});
  double date = 0.0;
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (child.GetPit() != PIT_CLDR_MESSAGE_DATE) return;
    date = child.GetDouble();
    // The end date is a second copy of the date, so it goes by Put; the child's status follows the
    // start date put below.
    Put(ctx, target, PIT_CLDR2_MEMO_END_DATE, date);
  });
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (!ctx.IsChosen(child.GetPit())) return;
    switch (child.GetPit()) {
      case PIT_CLDR_MESSAGE_MESSAGE:
        PutUnchanged(ctx, target, child, PIT_CLDR2_MEMO_MESSAGE);
        break;
      case PIT_CLDR_MESSAGE_DATE:
        PutUnchanged(ctx, target, child, PIT_CLDR2_MEMO_START_DATE);
        break;
      case PIT_CLDR_MESSAGE_RECURRENCE:
        PutFor(ctx, target, PIT_CLDR2_MEMO_RECURRENCE, LONG{RecurrenceHoursFromCode(child.GetLong())}, child);
        break;
      case PIT_CLDR_MESSAGE_ALARMDATE:
        // An alarm date of 0 leaves the blanks. Otherwise date 40000.5 and alarm 40000.0, half a
        // day apart, give 720 minutes, and type 2 replaces the blank 0.
        if (const double alarm = child.GetDouble(); alarm > 0.0) {
          PutFor(ctx, target, PIT_CLDR2_MEMO_ALARM_TIME, LONG{MinutesBefore(date, alarm)}, child);
          Put(ctx, target, PIT_CLDR2_MEMO_ALARM_TYPE, LONG{2});
        }
        break;
      default:
        break;
    }
  });
  SetStatus(ITEM_WRITTEN);
}

/*
 * Reads and fills calendar items through the shared helpers with calendar::kCall, whose PITs the
 * children already have. For an indexed entry it maps each supported child to the matching
 * first-generation PIT, turning alarm minutes back into a date and recurrence hours back into a
 * code. Secrecy and priority are passed over there, as kIndexedCall has no field for them.
 */
#include "items/calendar/CalendarCallTo2.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR2_CALLTO_CALL_DATE, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_CALLTO_NUMBER, "", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR2_CALLTO_NAME, "", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR2_CALLTO_ALARM_TYPE, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_CALLTO_ALARM_TIME, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_CALLTO_SECRECY, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_CALLTO_PRIORITY, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_CALLTO_RECURRENCE, "", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarCallTo2, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarCallTo2::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  ReadSecondGeneration(ctx, data.Get(), calendar::kCall);
}

void CCalendarCallTo2::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  FillSecondGenerationItem(ctx, *item, calendar::kCall);
}

void CCalendarCallTo2::FillIndexedEntry(CTaskContext& ctx, ComPtr<IQclCalendarEntry> entry) {
  const auto data = OpenIndexedEntry(ctx, *entry, QCL_ICAL_CALL, calendar::kIndexedCall, true);
  if (!data) return;
  const Target target{data->Get(), calendar::kIndexedCall, PutReport::AdapterError};
  double callDate = 0.0;
  // A separate pass, so that the alarm date can be worked out wherever the call date stands among
  // the children.
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (child.GetPit() == PIT_CLDR2_CALLTO_CALL_DATE) callDate = child.GetDouble();
  });
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    const int pit = child.GetPit();
    switch (pit) {
      case PIT_CLDR2_CALLTO_CALL_DATE:
        if (ctx.IsChosen(pit)) PutUnchanged(ctx, target, child, PIT_CLDR_CALLTO_DATE);
        break;
      case PIT_CLDR2_CALLTO_NUMBER:
        if (ctx.IsChosen(pit)) PutUnchanged(ctx, target, child, PIT_CLDR_CALLTO_NUMBER);
        break;
      case PIT_CLDR2_CALLTO_NAME:
        if (ctx.IsChosen(pit)) PutUnchanged(ctx, target, child, PIT_CLDR_CALLTO_NAME);
        break;
      case PIT_CLDR2_CALLTO_ALARM_TYPE:
        // Type 0 clears the alarm date. Other types write nothing here and leave the date to the
        // alarm time.
        if (child.GetLong() == 0) PutFor(ctx, target, PIT_CLDR_CALLTO_ALARMDATE, 0.0, child);
        break;
      case PIT_CLDR2_CALLTO_ALARM_TIME:
        // Minutes of -1 stand for no alarm and must not reach the conversion, which would place
        // the alarm one minute after the call. With call date 45000.5, 360 minutes give 45000.25.
        if (const LONG minutes = child.GetLong(); minutes != -1)
          PutFor(ctx, target, PIT_CLDR_CALLTO_ALARMDATE, AlarmDateFromMinutes(callDate, minutes), child);
        break;
      case PIT_CLDR2_CALLTO_RECURRENCE:
        // 168 hours become code 2, while 48 hours have no code and become 0.
        PutFor(ctx, target, PIT_CLDR_CALLTO_RECURRENCE, LONG{RecurrenceCodeFromHours(child.GetLong())}, child);
        break;
      default:
        break;
    }
  });
  SetStatus(ITEM_WRITTEN);
}

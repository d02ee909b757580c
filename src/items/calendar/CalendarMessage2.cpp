/*
 * Moves a second-generation memo to and from the phone. Reading it and filling an item of its own
 * generation go through the base class with calendar::kMemo. The indexed calendar gets a reduced
 * memo built here: the start date becomes its only date, the text moves to the old pit and the
 * recurrence hours become a code.
 */
#include "items/calendar/CalendarMessage2.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR2_MEMO_END_DATE, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEMO_START_DATE, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEMO_MESSAGE, "", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEMO_RECURRENCE, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEMO_ALARM_TYPE, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEMO_ALARM_TIME, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEMO_SECRECY, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEMO_PRIORITY, "", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarMessage2, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarMessage2::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  ReadSecondGeneration(ctx, data.Get(), calendar::kMemo);
}

void CCalendarMessage2::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  FillSecondGenerationItem(ctx, *item, calendar::kMemo);
}

void CCalendarMessage2::FillIndexedEntry(CTaskContext& ctx, ComPtr<IQclCalendarEntry> entry) {
  const auto data = OpenIndexedEntry(ctx, *entry, QCL_ICAL_MEMO, calendar::kIndexedMemo, true);
  if (!data) return;
  const Target target{data->Get(), calendar::kIndexedMemo, PutReport::AdapterError};
  // One pass is enough: no value here depends on another child, so the order of the children does
  // not matter.
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    const int pit = child.GetPit();
    switch (pit) {
      case PIT_CLDR2_MEMO_START_DATE:
        if (ctx.IsChosen(pit)) PutUnchanged(ctx, target, child, PIT_CLDR_MESSAGE_DATE);
        break;
      case PIT_CLDR2_MEMO_MESSAGE:
        if (ctx.IsChosen(pit)) PutUnchanged(ctx, target, child, PIT_CLDR_MESSAGE_MESSAGE);
        break;
      case PIT_CLDR2_MEMO_RECURRENCE:
        PutFor(ctx, target, PIT_CLDR_MESSAGE_RECURRENCE, LONG{RecurrenceCodeFromHours(child.GetLong())}, child);
        break;
      // End date, both alarm fields, secrecy and priority end here; the indexed memo has no alarm
      // field to take them.
      default:
        break;
    }
  });
  SetStatus(ITEM_WRITTEN);
}

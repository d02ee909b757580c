/*
 * Reads a call entry through the legacy or the indexed interface and writes it to either an
 * indexed entry or a calendar item. The children carry the PITs of the indexed interface, so that
 * direction copies them unchanged. A calendar item has its own PITs and units, so FillCalendarItem
 * first writes defaults, then maps the chosen children over them, turning the alarm date into
 * minutes and the recurrence code into hours.
 */
#include "items/calendar/CalendarCallTo.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR_CALLTO_NAME, "callto_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR_CALLTO_DATE, "callto_date", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_CALLTO_NUMBER, "callto_number", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR_CALLTO_ALARMDATE, "callto_alarmdate", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_CALLTO_RECURRENCE, "callto_recurrence", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarCallTo, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarCallTo::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  // The two flags say whether a field is read on a legacy model and on an indexed one. Recurrence
  // is off for legacy because kLegacyCallFields has no accessor for it, and asking would report an
  // adapter error.
  static constexpr FirstGenerationField kFields[] = {{PIT_CLDR_CALLTO_NAME, true, true},
                                                     {PIT_CLDR_CALLTO_DATE, true, true},
                                                     {PIT_CLDR_CALLTO_NUMBER, true, true},
                                                     {PIT_CLDR_CALLTO_ALARMDATE, true, true},
                                                     {PIT_CLDR_CALLTO_RECURRENCE, false, true}};
  ReadFirstGeneration(ctx, data.Get(), calendar::kLegacyCall, calendar::kIndexedCall, kFields);
}

void CCalendarCallTo::FillIndexedEntry(CTaskContext& ctx, ComPtr<IQclCalendarEntry> entry) {
  const auto data = OpenIndexedEntry(ctx, *entry, QCL_ICAL_CALL, calendar::kIndexedCall, false);
  if (!data) return;
  const Target target{data->Get(), calendar::kIndexedCall, PutReport::AdapterError};
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (ctx.IsChosen(child.GetPit())) PutUnchanged(ctx, target, child);
  });
  SetStatus(ITEM_WRITTEN);
}

void CCalendarCallTo::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  const auto data = OpenItem(ctx, *item, calendar::kCall);
  if (!data) return;
  const Target target{data->Get(), calendar::kCall, PutReport::Failure};
  // Must come before the children are written, or the defaults would overwrite them. They cover
  // fields that this entry lacks, such as secrecy and priority, and those that were not chosen.
  PutDefaults(ctx, target,
              {{PIT_CLDR2_CALLTO_CALL_DATE, 0.0}, {PIT_CLDR2_CALLTO_NUMBER, BSTR(u"")},
               {PIT_CLDR2_CALLTO_NAME, BSTR(u"")}, {PIT_CLDR2_CALLTO_ALARM_TYPE, LONG{0}},
               {PIT_CLDR2_CALLTO_ALARM_TIME, LONG{-1}}, {PIT_CLDR2_CALLTO_SECRECY, LONG{0}},
               {PIT_CLDR2_CALLTO_PRIORITY, LONG{32}}, {PIT_CLDR2_CALLTO_RECURRENCE, LONG{0}}});
  double date = 0.0;
  // The date is collected without asking IsChosen, because the alarm minutes depend on it even
  // when the date itself is not written.
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (child.GetPit() == PIT_CLDR_CALLTO_DATE) date = child.GetDouble();
  });
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (!ctx.IsChosen(child.GetPit())) return;
    switch (child.GetPit()) {
      case PIT_CLDR_CALLTO_NAME:
        PutUnchanged(ctx, target, child, PIT_CLDR2_CALLTO_NAME);
        break;
      case PIT_CLDR_CALLTO_DATE:
        PutUnchanged(ctx, target, child, PIT_CLDR2_CALLTO_CALL_DATE);
        break;
      case PIT_CLDR_CALLTO_NUMBER:
        PutUnchanged(ctx, target, child, PIT_CLDR2_CALLTO_NUMBER);
        break;
      case PIT_CLDR_CALLTO_ALARMDATE:
        // An alarm date of 0 keeps the defaults of type 0 and -1 minutes. Otherwise date 45000.5
        // and alarm 45000.25 give 360 minutes. The type has no child of its own, so it goes
        // through Put, which marks no child.
        if (const double alarm = child.GetDouble(); alarm > 0.0) {
          PutFor(ctx, target, PIT_CLDR2_CALLTO_ALARM_TIME, LONG{MinutesBefore(date, alarm)}, child);
          Put(ctx, target, PIT_CLDR2_CALLTO_ALARM_TYPE, LONG{2});
        }
        break;
      case PIT_CLDR_CALLTO_RECURRENCE:
        // Code 2 becomes 168 hours; a code without a counterpart becomes 0.
        PutFor(ctx, target, PIT_CLDR2_CALLTO_RECURRENCE, LONG{RecurrenceHoursFromCode(child.GetLong())}, child);
        break;
      default:
        break;
    }
  });
  SetStatus(ITEM_WRITTEN);
}

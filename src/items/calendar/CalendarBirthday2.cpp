/*
 * Reads and writes a birthday whose date and year are separate values. Reading and filling a
 * calendar item go straight to the shared table helpers with calendar::kBirthday, since the
 * children already carry that interface's PITs. An indexed entry uses other PITs, so
 * FillIndexedEntry converts: a first pass over the children collects date and year, because both
 * must be known before the second pass writes.
 */
#include "items/calendar/CalendarBirthday2.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR2_BIRTHDAY_BIRTHDAY, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_BIRTHDAY_ALARM_TIME, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_BIRTHDAY_NAME, "", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR2_BIRTHDAY_ALARM_TYPE, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_BIRTHDAY_YEAR, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_BIRTHDAY_SECRECY, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_BIRTHDAY_PRIORITY, "", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarBirthday2, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarBirthday2::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  ReadSecondGeneration(ctx, data.Get(), calendar::kBirthday);
}

void CCalendarBirthday2::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  FillSecondGenerationItem(ctx, *item, calendar::kBirthday);
}

void CCalendarBirthday2::FillIndexedEntry(CTaskContext& ctx, ComPtr<IQclCalendarEntry> entry) {
  const auto data = OpenIndexedEntry(ctx, *entry, QCL_ICAL_BIRTHDAY, calendar::kIndexedBirthday, true);
  // An empty optional means the open failed and was reported. A held null pointer gets past this
  // check and makes Put throw E_POINTER.
  if (!data) return;
  const Target target{data->Get(), calendar::kIndexedBirthday, PutReport::AdapterError};
  // The indexed calendar keeps the date of birth itself: the year goes back into the date.
  double stored = 0.0;
  LONG year = 0;
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (child.GetPit() == PIT_CLDR2_BIRTHDAY_BIRTHDAY) stored = child.GetDouble();
    if (child.GetPit() == PIT_CLDR2_BIRTHDAY_YEAR) year = child.GetLong();
  });
  // Without a year child the year stays 0, and WithYear then returns the stored date unchanged.
  const double birth = WithYear(stored, static_cast<WORD>(year));
  double alarm = 0.0;
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    const int pit = child.GetPit();
    switch (pit) {
      case PIT_CLDR2_BIRTHDAY_BIRTHDAY:
        PutFor(ctx, target, PIT_CLDR_BIRTHDAY_DATE, birth, child);
        break;
      case PIT_CLDR2_BIRTHDAY_ALARM_TIME: {
        const LONG minutes = child.GetLong();
        // Minutes of -1 give 0.0, no alarm date. The alarm counts back from the stored date, not
        // from the rebuilt one: 45000.5 and 1440 minutes give 44999.5.
        alarm = minutes == -1 ? 0.0 : AlarmDateFromMinutes(stored, minutes);
        PutFor(ctx, target, PIT_CLDR_BIRTHDAY_ALARMDATE, alarm, child);
        break;
      }
      case PIT_CLDR2_BIRTHDAY_NAME:
        if (ctx.IsChosen(pit)) PutUnchanged(ctx, target, child, PIT_CLDR_BIRTHDAY_NAME);
        break;
      case PIT_CLDR2_BIRTHDAY_ALARM_TYPE:
        PutFor(ctx, target, PIT_CLDR_BIRTHDAY_AUDIO, SHORT{child.GetLong() == 2 ? VARIANT_TRUE : VARIANT_FALSE},
               child);
        break;
      default:
        break;
    }
  });
  // Has to follow the loop: an alarm date turns the audio flag on even where the alarm type has
  // just set it to false.
  if (alarm > 0.0) {
    Guarded(ctx, GetPit(), [&] { Put(ctx, target, PIT_CLDR_BIRTHDAY_AUDIO, SHORT{VARIANT_TRUE}); });
  }
  SetStatus(ITEM_WRITTEN);
}

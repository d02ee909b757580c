#include "items/calendar/CalendarBirthday.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "platform/oledate.h"

#include <algorithm>

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR_BIRTHDAY_NAME, "calendar_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR_BIRTHDAY_DATE, "calendar_date", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_BIRTHDAY_ALARMDATE, "calendar_alarmdate", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_BIRTHDAY_AUDIO, "calendar_audio", VT_BOOL, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarBirthday, CCalendarItem, kRows)

using tsl::com::ComPtr;

void CCalendarBirthday::ReadEntryData(CTaskContext& ctx, ComPtr<IUnknown> data) {
  // Audio alone has false in its first column, because a legacy birthday has no audio flag.
  static constexpr FirstGenerationField kFields[] = {{PIT_CLDR_BIRTHDAY_NAME, true, true},
                                                     {PIT_CLDR_BIRTHDAY_DATE, true, true},
                                                     {PIT_CLDR_BIRTHDAY_ALARMDATE, true, true},
                                                     {PIT_CLDR_BIRTHDAY_AUDIO, false, true}};
  ReadFirstGeneration(ctx, data.Get(), calendar::kLegacyBirthday, calendar::kIndexedBirthday, kFields);
}

void CCalendarBirthday::FillIndexedEntry(CTaskContext& ctx, ComPtr<IQclCalendarEntry> entry) {
  const auto data = OpenIndexedEntry(ctx, *entry, QCL_ICAL_BIRTHDAY, calendar::kIndexedBirthday, false);
  if (!data) return;
  const Target target{data->Get(), calendar::kIndexedBirthday, PutReport::AdapterError};
  // Copying and forcing the sound are separate passes, so that a stored audio flag of false is
  // overwritten whatever the order of the children.
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (ctx.IsChosen(child.GetPit())) PutUnchanged(ctx, target, child);
  });
  // An alarm always rings with sound on this calendar.
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (child.GetPit() == PIT_CLDR_BIRTHDAY_ALARMDATE && child.GetDouble() > 0.0)
      Put(ctx, target, PIT_CLDR_BIRTHDAY_AUDIO, SHORT{VARIANT_TRUE});
  });
  SetStatus(ITEM_WRITTEN);
}

void CCalendarBirthday::FillCalendarItem(CTaskContext& ctx, ComPtr<IQclCalendarItem> item) {
  const auto data = OpenItem(ctx, *item, calendar::kBirthday);
  if (!data) return;
  const Target target{data->Get(), calendar::kBirthday, PutReport::Failure};
  PutDefaults(ctx, target,
              {{PIT_CLDR2_BIRTHDAY_BIRTHDAY, 0.0}, {PIT_CLDR2_BIRTHDAY_ALARM_TIME, LONG{-1}},
               {PIT_CLDR2_BIRTHDAY_NAME, BSTR(u"")}, {PIT_CLDR2_BIRTHDAY_ALARM_TYPE, LONG{0}},
               {PIT_CLDR2_BIRTHDAY_YEAR, LONG{1900}}, {PIT_CLDR2_BIRTHDAY_SECRECY, LONG{0}},
               {PIT_CLDR2_BIRTHDAY_PRIORITY, LONG{32}}});
  double date = 0.0, alarm = 0.0;
  SHORT audio = VARIANT_FALSE;
  bool audioMet = false;
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    switch (child.GetPit()) {
      case PIT_CLDR_BIRTHDAY_DATE: date = child.GetDouble(); break;
      case PIT_CLDR_BIRTHDAY_ALARMDATE: alarm = child.GetDouble(); break;
      case PIT_CLDR_BIRTHDAY_AUDIO: audio = child.GetShort(); break;
      default: break;
    }
  });
  bool alarmWritten = false;
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (!ctx.IsChosen(child.GetPit())) return;
    switch (child.GetPit()) {
      case PIT_CLDR_BIRTHDAY_NAME:
        PutUnchanged(ctx, target, child, PIT_CLDR2_BIRTHDAY_NAME);
        break;
      case PIT_CLDR_BIRTHDAY_DATE: {
        // The phone keeps the birthday of this year and the year of birth apart.
        SYSTEMTIME parts;
        if (!VariantTimeToSystemTime(date, &parts)) break;
        const LONG year = parts.wYear;
        PutFor(ctx, target, PIT_CLDR2_BIRTHDAY_BIRTHDAY, WithYear(date, COleDateTime::GetCurrentTime().GetYear()),
               child);
        Put(ctx, target, PIT_CLDR2_BIRTHDAY_YEAR, year);
        break;
      }
      case PIT_CLDR_BIRTHDAY_ALARMDATE:
        // The alarm date lies in the year of the entry's own date: measured from this year's
        // birthday it would come decades early and never ring.
        alarmWritten = true;
        PutFor(ctx, target, PIT_CLDR2_BIRTHDAY_ALARM_TIME,
               LONG{alarm > 0.0 ? std::max(0, MinutesBefore(date, alarm)) : -1}, child);
        break;
      case PIT_CLDR_BIRTHDAY_AUDIO:
        audioMet = true;
        PutFor(ctx, target, PIT_CLDR2_BIRTHDAY_ALARM_TYPE, LONG{audio == VARIANT_TRUE ? 2 : alarm > 0.0 ? 1 : 0},
               child);
        break;
      default:
        break;
    }
  });
  // A legacy birthday has no audio flag: its alarm still needs an alarm type to ring.
  if (alarmWritten && !audioMet && alarm > 0.0) {
    Guarded(ctx, GetPit(), [&] { Put(ctx, target, PIT_CLDR2_BIRTHDAY_ALARM_TYPE, LONG{1}); });
  }
  SetStatus(ITEM_WRITTEN);
}

#include "items/calendar/CalendarBirthday.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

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

#include "items/calendar/CalendarBirthday.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CLDR_BIRTHDAY_NAME, "PIT_CLDR_BIRTHDAY_NAME", "calendar_name", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR_BIRTHDAY_DATE, "PIT_CLDR_BIRTHDAY_DATE", "calendar_date", VT_DATE, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR_BIRTHDAY_ALARMDATE, "PIT_CLDR_BIRTHDAY_ALARMDATE", "calendar_alarmdate", VT_DATE, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR_BIRTHDAY_AUDIO, "PIT_CLDR_BIRTHDAY_AUDIO", "calendar_audio", VT_BOOL, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarBirthday, CCalendarItem, kRows)

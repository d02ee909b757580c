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

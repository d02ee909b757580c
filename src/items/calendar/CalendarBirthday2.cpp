#include "items/calendar/CalendarBirthday2.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CLDR2_BIRTHDAY_BIRTHDAY, "PIT_CLDR2_BIRTHDAY_BIRTHDAY", "", VT_DATE, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR2_BIRTHDAY_ALARM_TIME, "PIT_CLDR2_BIRTHDAY_ALARM_TIME", "", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR2_BIRTHDAY_NAME, "PIT_CLDR2_BIRTHDAY_NAME", "", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR2_BIRTHDAY_ALARM_TYPE, "PIT_CLDR2_BIRTHDAY_ALARM_TYPE", "", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR2_BIRTHDAY_YEAR, "PIT_CLDR2_BIRTHDAY_YEAR", "", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR2_BIRTHDAY_SECRECY, "PIT_CLDR2_BIRTHDAY_SECRECY", "", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR2_BIRTHDAY_PRIORITY, "PIT_CLDR2_BIRTHDAY_PRIORITY", "", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarBirthday2, CCalendarItem, kRows)

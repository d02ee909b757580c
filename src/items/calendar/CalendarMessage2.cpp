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

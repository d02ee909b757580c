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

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

#include "items/calendar/CalendarMeeting2.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR2_MEETING_END_TIME, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_START_TIME, "", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_SUBJECT, "", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_ALARM_TIME, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_RECURRENCE, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_ALARM_TYPE, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_SECRECY, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_PRIORITY, "", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR2_MEETING_LOCATION, "", VT_BSTR, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarMeeting2, CCalendarItem, kRows)

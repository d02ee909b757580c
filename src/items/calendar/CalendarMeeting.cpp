#include "items/calendar/CalendarMeeting.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR_MEETING_DATE, "calendar_meeting_date", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_MEETING_ALARMDATE, "calendar_meeting_alarmdate", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_MEETING_MESSAGE, "calendar_meeting_message", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR_MEETING_RECURRENCE, "calendar_meeting_recurrence", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarMeeting, CCalendarItem, kRows)

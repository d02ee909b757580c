#include "items/calendar/CalendarMeeting.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CLDR_MEETING_DATE, "PIT_CLDR_MEETING_DATE", "calendar_meeting_date", VT_DATE, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR_MEETING_ALARMDATE, "PIT_CLDR_MEETING_ALARMDATE", "calendar_meeting_alarmdate", VT_DATE, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR_MEETING_MESSAGE, "PIT_CLDR_MEETING_MESSAGE", "calendar_meeting_message", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CLDR_MEETING_RECURRENCE, "PIT_CLDR_MEETING_RECURRENCE", "calendar_meeting_recurrence", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarMeeting, CCalendarItem, kRows)

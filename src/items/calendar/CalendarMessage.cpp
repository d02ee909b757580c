#include "items/calendar/CalendarMessage.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CLDR_MESSAGE_DATE, "calendar_message_date", VT_DATE, 0, 1),
    VALUE_ROW(PIT_CLDR_MESSAGE_MESSAGE, "calendar_message_msg", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CLDR_MESSAGE_RECURRENCE, "calendar_message_recurrence", VT_I4, 0, 1),
    VALUE_ROW(PIT_CLDR_MESSAGE_ALARMDATE, "calendar_message_alarmdate", VT_DATE, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarMessage, CCalendarItem, kRows)

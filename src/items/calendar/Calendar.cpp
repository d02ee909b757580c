#include "items/calendar/Calendar.h"
#include "items/Pits.h"
#include "items/calendar/CalendarBirthday.h"
#include "items/calendar/CalendarBirthday2.h"
#include "items/calendar/CalendarCallTo.h"
#include "items/calendar/CalendarCallTo2.h"
#include "items/calendar/CalendarMeeting.h"
#include "items/calendar/CalendarMeeting2.h"
#include "items/calendar/CalendarMessage.h"
#include "items/calendar/CalendarMessage2.h"
#include "items/calendar/CalendarReminder2.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CLDR_MEETING, "PIT_CLDR_MEETING", "calendar_meeting", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarMeeting), 0},
    {PIT_CLDR_MESSAGE, "PIT_CLDR_MESSAGE", "calendar_message", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarMessage), 0},
    {PIT_CLDR_CALLTO, "PIT_CLDR_CALLTO", "calendar_callto", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarCallTo), 0},
    {PIT_CLDR_BIRTHDAY, "PIT_CLDR_BIRTHDAY", "calendar_birthday", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarBirthday), 0},
    {PIT_CLDR2_MEETING, "PIT_CLDR2_MEETING", "calendar_meeting", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarMeeting2), 0},
    {PIT_CLDR2_MEMO, "PIT_CLDR2_MEMO", "calendar_message", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarMessage2), 0},
    {PIT_CLDR2_CALLTO, "PIT_CLDR2_CALLTO", "calendar_callto", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarCallTo2), 0},
    {PIT_CLDR2_BIRTHDAY, "PIT_CLDR2_BIRTHDAY", "calendar_birthday", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarBirthday2), 0},
    {PIT_CLDR2_REMINDER, "PIT_CLDR2_REMINDER", "calendar_reminder", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarReminder2), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendar, CObjectPhoneItem, kRows)

void CCalendar::LoadFromCsv(CCsvFile& file) {
  // Entries of one kind after another, the older kinds first.
  static constexpr CsvRecordKind kKinds[] = {{PIT_CLDR_MEETING},  {PIT_CLDR_CALLTO},   {PIT_CLDR_MESSAGE},
                                             {PIT_CLDR_BIRTHDAY}, {PIT_CLDR2_MEETING}, {PIT_CLDR2_CALLTO},
                                             {PIT_CLDR2_MEMO},    {PIT_CLDR2_BIRTHDAY}, {PIT_CLDR2_REMINDER}};
  LoadCollection(file, kKinds);
}

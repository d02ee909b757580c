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
    OBJECT_ROW(PIT_CLDR_MEETING, "calendar_meeting", CCalendarMeeting, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR_MESSAGE, "calendar_message", CCalendarMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR_CALLTO, "calendar_callto", CCalendarCallTo, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR_BIRTHDAY, "calendar_birthday", CCalendarBirthday, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_MEETING, "calendar_meeting", CCalendarMeeting2, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_MEMO, "calendar_message", CCalendarMessage2, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_CALLTO, "calendar_callto", CCalendarCallTo2, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_BIRTHDAY, "calendar_birthday", CCalendarBirthday2, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_REMINDER, "calendar_reminder", CCalendarReminder2, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendar, CObjectPhoneItem, kRows)

void CCalendar::LoadFromCsv(CCsvFile& file) {
  // Entries of one kind after another, the older kinds first.
  static constexpr CsvRecordKind kKinds[] = {{PIT_CLDR_MEETING},  {PIT_CLDR_CALLTO},   {PIT_CLDR_MESSAGE},
                                             {PIT_CLDR_BIRTHDAY}, {PIT_CLDR2_MEETING}, {PIT_CLDR2_CALLTO},
                                             {PIT_CLDR2_MEMO},    {PIT_CLDR2_BIRTHDAY}, {PIT_CLDR2_REMINDER}};
  LoadCollection(file, false, kKinds);
}

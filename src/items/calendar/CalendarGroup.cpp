/*
 * Maps the group's three PITs to the names and classes of its child objects, and ties that map to
 * the class on top of CGroupPhoneItem.
 */
#include "items/calendar/CalendarGroup.h"
#include "items/Pits.h"
#include "items/calendar/Calendar.h"
#include "items/calendar/CalendarNotes.h"
#include "items/calendar/CalendarTodoList.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_CALENDAR, "calendar", CCalendar, 1, 1),
    OBJECT_ROW(PIT_TODOLIST, "calendar_todolist", CCalendarTodoList, 1, 1),
    OBJECT_ROW(PIT_NOTES, "CalendarNotes", CCalendarNotes, 1, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarGroup, CGroupPhoneItem, kRows)

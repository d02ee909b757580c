#include "items/calendar/CalendarGroup.h"
#include "items/Pits.h"
#include "items/calendar/Calendar.h"
#include "items/calendar/CalendarNotes.h"
#include "items/calendar/CalendarTodoList.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CALENDAR, "PIT_CALENDAR", "calendar", VT_ITEM, 1, 1, RUNTIME_CLASS(CCalendar), 0},
    {PIT_TODOLIST, "PIT_TODOLIST", "calendar_todolist", VT_ITEM, 1, 1, RUNTIME_CLASS(CCalendarTodoList), 0},
    {PIT_NOTES, "PIT_NOTES", "CalendarNotes", VT_ITEM, 1, 1, RUNTIME_CLASS(CCalendarNotes), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarGroup, CObjectPhoneItem, kRows)

void CCalendarGroup::ReadFromPhone(CTaskContext& ctx) { ReadGroupFromPhone(ctx); }

void CCalendarGroup::WriteToPhone(CTaskContext& ctx) { WriteGroupToPhone(ctx); }

void CCalendarGroup::EraseFromPhone(CTaskContext& ctx) { EraseGroupFromPhone(ctx); }

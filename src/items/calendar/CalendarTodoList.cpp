#include "items/calendar/CalendarTodoList.h"
#include "items/Pits.h"
#include "items/calendar/CalendarTodoNote.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_TODOLIST_NOTE, "calendar_todonote", CCalendarTodoNote, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarTodoList, CObjectPhoneItem, kRows)

void CCalendarTodoList::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file);
}

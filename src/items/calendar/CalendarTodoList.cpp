#include "items/calendar/CalendarTodoList.h"
#include "items/Pits.h"
#include "items/calendar/CalendarTodoNote.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_TODOLIST_NOTE, "PIT_TODOLIST_NOTE", "calendar_todonote", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarTodoNote), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarTodoList, CObjectPhoneItem, kRows)

void CCalendarTodoList::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_TODOLIST_NOTE}};
  LoadCollection(file, kKinds);
}

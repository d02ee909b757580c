#include "items/calendar/CalendarTodoNote.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_TODOLIST_NOTE_NOTE, "calendar_todolist_note_note", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_TODOLIST_NOTE_PRIORITY, "calendar_todolist_note_priority", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarTodoNote, CObjectPhoneItem, kRows)

void CCalendarTodoNote::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

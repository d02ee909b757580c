#include "items/calendar/CalendarNote.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_NOTES_NOTE_TYPE, "CalendarNoteType", VT_I4, 0, 1),
    VALUE_ROW(PIT_NOTES_NOTE_TEXT, "CalendarNoteText", VT_BSTR, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarNote, CObjectPhoneItem, kRows)

void CCalendarNote::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

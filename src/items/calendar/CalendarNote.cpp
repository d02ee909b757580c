#include "items/calendar/CalendarNote.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_NOTES_NOTE_TYPE, "PIT_NOTES_NOTE_TYPE", "CalendarNoteType", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_NOTES_NOTE_TEXT, "PIT_NOTES_NOTE_TEXT", "CalendarNoteText", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarNote, CObjectPhoneItem, kRows)

void CCalendarNote::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

#include "items/calendar/CalendarNotes.h"
#include "items/Pits.h"
#include "items/calendar/CalendarNote.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_NOTES_NOTE, "CalendarNote", CCalendarNote, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarNotes, CObjectPhoneItem, kRows)

void CCalendarNotes::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file);
}

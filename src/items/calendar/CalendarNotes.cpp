#include "items/calendar/CalendarNotes.h"
#include "items/Pits.h"
#include "items/calendar/CalendarNote.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_NOTES_NOTE, "PIT_NOTES_NOTE", "CalendarNote", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CCalendarNote), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarNotes, CObjectPhoneItem, kRows)

void CCalendarNotes::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_NOTES_NOTE}};
  LoadCollection(file, kKinds);
}

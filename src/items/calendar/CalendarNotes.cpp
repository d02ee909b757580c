/*
 * Reads, erases and writes the phone's notepad as a whole, with one CCalendarNote child per note.
 * Reading lists the locations, fetches each item and lets a new child fill itself from it. Writing
 * replaces: it deletes what the phone holds and then has each child add itself. Each of these does
 * nothing unless the notes are chosen for the task.
 */
#include "items/calendar/CalendarNotes.h"

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/QclCalls.h"
#include "items/QclLists.h"
#include "items/calendar/CalendarNote.h"
#include "qcl/QclNotepad.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_NOTES_NOTE, "CalendarNote", CCalendarNote, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarNotes, CObjectPhoneItem, kRows)

void CCalendarNotes::LoadFromCsv(CCsvFile& file) { LoadCollection(file); }

void CCalendarNotes::CountReadWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CCalendarNotes::CountEraseWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CCalendarNotes::CountWriteWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(static_cast<int>(GetChildCount()));
}

void CCalendarNotes::ReadFromPhone(CTaskContext& ctx) {
  using tsl::com::ComPtr;
  if (!IsChosen(ctx)) return;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclNotepadService> notepad = TaskService<IQclNotepadService>(ctx);
    VARIANT list;
    const std::optional<std::vector<LONG>> locations = ListedNumbers(ctx, GetPit(), notepad->GetLocations(0, &list), list);
    if (!locations) return;
    for (const LONG location : *locations) {
      ComPtr<IQclNotepadItem> item;
      HRESULT hr = notepad->GetItem(location, &item);
      // A null item reported as success would be dereferenced below, so it counts as a failure.
      if (SUCCEEDED(hr) && !item) hr = E_POINTER;
      if (FAILED(hr)) {
        ctx.ReportFailure(hr, GetPit());
        // The first item that cannot be fetched ends the whole read; the records made before it
        // stay.
        return;
      }
      auto* note = AddChildAs<CCalendarNote>(PIT_NOTES_NOTE);
      if (!note) throw CHRException(E_POINTER);
      note->ReadNoteItem(ctx, *item);
    }
  });
}

void CCalendarNotes::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, GetPit(), [&] {
    if (const HRESULT hr = TaskService<IQclNotepadService>(ctx)->DeleteAll(0); FAILED(hr))
      ctx.ReportFailure(hr, GetPit());
    else
      ctx.ReportProgress(GetPit(), 1);
  });
}

void CCalendarNotes::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  // The erase returns no result: a failed delete is reported there, and the records are still
  // added afterwards.
  CCalendarNotes::EraseFromPhone(ctx);
  CChildIterator notes(*this, RUNTIME_CLASS(CCalendarNote));
  while (CPhoneItem* note = notes.Next()) static_cast<CCalendarNote*>(note)->WriteToPhone(ctx);
  SetStatus(ITEM_WRITTEN);
}

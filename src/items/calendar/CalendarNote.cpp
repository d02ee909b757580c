/*
 * Copies one note between the phone's notepad and a record of two values, type and text. The notes
 * collection drives it, handing over each phone item to read and calling WriteToPhone for each
 * record to add. Only a text note has its text read or written; for another type the type alone is
 * kept.
 */
#include "items/calendar/CalendarNote.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "qcl/QclNotepad.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_NOTES_NOTE_TYPE, "CalendarNoteType", VT_I4, 0, 1),
    VALUE_ROW(PIT_NOTES_NOTE_TEXT, "CalendarNoteText", VT_BSTR, 0, 1),
    kEndOfMap,
};

using tsl::com::ComPtr;

// Gives a reference, so a child that could not be made must throw; ReadNoteItem has no guard of
// its own and lets the exception out to its caller.
CPropertyPhoneItem& NewValue(CObjectPhoneItem& note, int pit) {
  auto* value = note.AddChildAs<CPropertyPhoneItem>(pit);
  if (!value) throw CHRException(E_POINTER);
  return *value;
}

// Turns success with a null object into E_POINTER, so that callers may use the data after checking
// one result.
HRESULT DataOf(IQclNotepadItem& item, ComPtr<IQclNoteData>& data) {
  const HRESULT hr = item.GetData(&data);
  return SUCCEEDED(hr) && !data ? E_POINTER : hr;
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarNote, CObjectPhoneItem, kRows)

void CCalendarNote::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CCalendarNote::ReadNoteItem(CTaskContext& ctx, IQclNotepadItem& item) {
  LONG type = 0;
  if (const HRESULT hr = item.GetType(&type); FAILED(hr)) {
    ctx.ReportFailure(hr, GetPit());
    return;
  }
  SetRead(NewValue(*this, PIT_NOTES_NOTE_TYPE), type);
  if (type == QCL_NOTE_TYPE_TEXT) {
    ComPtr<IQclNoteData> data;
    BSTR text;
    HRESULT hr = DataOf(item, data);
    if (SUCCEEDED(hr)) hr = data->GetText(&text);
    // After a failure the record keeps its type but has no text, and WriteToPhone will refuse to
    // add it.
    if (FAILED(hr))
      ctx.ReportFailure(hr, GetPit());
    else
      SetRead(NewValue(*this, PIT_NOTES_NOTE_TEXT), text);
  }
  ctx.ReportProgress(GetPit(), 1);
  ctx.MarkInMemory(GetPit());
  SetStatus(ITEM_READ);
}

void CCalendarNote::WriteToPhone(CTaskContext& ctx) {
  // A note from a backup may lack its type, or be a text note without its text: that note
  // cannot be written as it was, so it is reported and the others still go.
  const auto* typeValue = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_NOTES_NOTE_TYPE));
  const auto* textValue = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_NOTES_NOTE_TEXT));
  Guarded(ctx, GetPit(), [&] {
    if (!typeValue) _com_issue_error(E_POINTER);
    const LONG type = typeValue->GetLong();
    if (type == QCL_NOTE_TYPE_TEXT && !textValue) _com_issue_error(E_POINTER);
    const ComPtr<IQclNotepadService> notepad = TaskService<IQclNotepadService>(ctx);
    ComPtr<IQclNotepadItem> item;
    HRESULT hr = CreateQclObject(kQclNotepadItemProgId, item);
    if (SUCCEEDED(hr)) hr = item->SetType(type);
    if (FAILED(hr)) {
      ctx.ReportFailure(hr, GetPit());
      return;
    }
    if (type == QCL_NOTE_TYPE_TEXT) {
      ComPtr<IQclNoteData> data;
      hr = DataOf(*item, data);
      if (SUCCEEDED(hr)) hr = data->PutText(textValue->GetString());
      if (FAILED(hr)) ctx.ReportFailure(hr, GetPit());
    }
    // AddItem needs somewhere to put the new location; the record does not keep it.
    LONG location = 0;
    if (hr = notepad->AddItem(item.Get(), &location); FAILED(hr)) {
      ctx.ReportFailure(hr, GetPit());
      return;
    }
    ctx.ReportProgress(GetPit(), 1);
    // Reached only once the phone has taken the note; the failed paths above leave the status
    // alone.
    SetStatus(ITEM_WRITTEN);
  });
}

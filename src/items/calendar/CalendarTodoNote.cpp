/*
 * Carries one to-do between a record, whose children hold the text and the priority, and the
 * phone. A read turns each value the phone's data object yields into a child and then marks the
 * record as read. A write creates a fresh entry on the phone, puts the selected children into its
 * data object and hands the entry to WriteEntry last. Failed calls are reported to the task
 * context under the record's own PIT.
 */
#include "items/calendar/CalendarTodoNote.h"

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "qcl/QclTodo.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_TODOLIST_NOTE_NOTE, "calendar_todolist_note_note", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_TODOLIST_NOTE_PRIORITY, "calendar_todolist_note_priority", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarTodoNote, CObjectPhoneItem, kRows)

void CCalendarTodoNote::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CCalendarTodoNote::ReadTodoData(CTaskContext& ctx, IQclTodoData& data) {
  BSTR text;
  // A text that cannot be read is reported and gets no child; the priority is still tried.
  if (const HRESULT hr = data.GetText(&text); FAILED(hr))
    ctx.ReportFailure(hr, GetPit());
  else if (auto* value = AddChildAs<CPropertyPhoneItem>(PIT_TODOLIST_NOTE_NOTE))
    SetRead(*value, text);
  LONG priority = 0;
  if (const HRESULT hr = data.GetPriority(&priority); FAILED(hr))
    ctx.ReportFailure(hr, GetPit());
  else if (auto* value = AddChildAs<CPropertyPhoneItem>(PIT_TODOLIST_NOTE_PRIORITY))
    SetRead(*value, priority);
  ctx.ReportProgress(GetPit(), 1);
  ctx.MarkInMemory(GetPit());
  // Reached after failed getters too, so a read record may lack either child.
  SetStatus(ITEM_READ);
}

void CCalendarTodoNote::WriteToPhone(CTaskContext& ctx) {
  using tsl::com::ComPtr;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclTodoService> todo = TaskService<IQclTodoService>(ctx);
    ComPtr<IQclTodoEntry> entry;
    ComPtr<IQclTodoData> data;
    HRESULT hr = todo->CreateEntry(&entry);
    // A success code without an object counts as a failure, since the next calls go through the
    // pointer.
    if (SUCCEEDED(hr) && !entry) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = entry->SetType(QCL_TODO_TYPE_TODO);
    if (SUCCEEDED(hr)) hr = entry->GetData(&data);
    if (SUCCEEDED(hr) && !data) hr = E_POINTER;
    if (FAILED(hr)) {
      ctx.ReportFailure(hr, GetPit());
      // Leaves the lambda before WriteEntry, so no entry is written.
      return;
    }
    CChildIterator values(*this, RUNTIME_CLASS(CPropertyPhoneItem));
    while (CPhoneItem* child = values.Next()) {
      auto& value = static_cast<CPropertyPhoneItem&>(*child);
      const int pit = value.GetPit();
      if (!ctx.IsSelected(pit) || (pit != PIT_TODOLIST_NOTE_NOTE && pit != PIT_TODOLIST_NOTE_PRIORITY)) continue;
      // A value the phone refuses leaves the entry without it; the others still go. A value
      // of the wrong type keeps its status.
      Guarded(ctx, GetPit(), [&] {
        const HRESULT put = pit == PIT_TODOLIST_NOTE_NOTE ? data->PutText(value.GetString())
                                                          : data->PutPriority(value.GetLong());
        ctx.ReportProgress(pit, 0);
        if (FAILED(put)) ctx.ReportFailure(put, GetPit());
        value.SetStatus(ITEM_WRITTEN);
      });
    }
    LONG location = 0;
    if (hr = todo->WriteEntry(entry.Get(), &location); FAILED(hr)) ctx.ReportFailure(hr, GetPit());
  });
}

#include "items/calendar/CalendarTodoNote.h"

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclLists.h"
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
  if (const HRESULT hr = data.GetText(&text); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_TODOLIST_NOTE);
  } else if (auto* value = static_cast<CPropertyPhoneItem*>(AddChild(PIT_TODOLIST_NOTE_NOTE))) {
    value->SetString(text, ITEM_READ, S_OK, -1);
  }
  LONG priority = 0;
  if (const HRESULT hr = data.GetPriority(&priority); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_TODOLIST_NOTE);
  } else if (auto* value = static_cast<CPropertyPhoneItem*>(AddChild(PIT_TODOLIST_NOTE_PRIORITY))) {
    value->SetLong(priority, ITEM_READ, S_OK, -1);
  }
  ctx.ReportProgress(PIT_TODOLIST_NOTE, 1);
  ctx.MarkInMemory(PIT_TODOLIST_NOTE);
  SetStatus(ITEM_READ);
}

void CCalendarTodoNote::WriteToPhone(CTaskContext& ctx) {
  using tsl::com::ComPtr;
  try {
    const ComPtr<IQclTodoService> todo = TaskService<IQclTodoService>(ctx);
    ComPtr<IQclTodoEntry> entry;
    ComPtr<IQclTodoData> data;
    HRESULT hr = todo->CreateEntry(&entry);
    if (SUCCEEDED(hr) && !entry) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = entry->SetType(QCL_TODO_TYPE_TODO);
    if (SUCCEEDED(hr)) hr = entry->GetData(&data);
    if (SUCCEEDED(hr) && !data) hr = E_POINTER;
    if (FAILED(hr)) {
      ctx.ReportFailure(hr, GetPit());
      return;
    }
    CChildIterator values(*this, RUNTIME_CLASS(CPropertyPhoneItem));
    while (CPhoneItem* child = values.Next()) {
      auto& value = static_cast<CPropertyPhoneItem&>(*child);
      const int pit = value.GetPit();
      if (!ctx.IsSelected(pit)) continue;
      // A value the phone refuses leaves the entry without it; the others still go.
      try {
        if (pit == PIT_TODOLIST_NOTE_NOTE) {
          hr = data->PutText(value.GetString());
        } else if (pit == PIT_TODOLIST_NOTE_PRIORITY) {
          hr = data->PutPriority(value.GetLong());
        } else {
          continue;
        }
        ctx.ReportProgress(pit, 0);
        if (FAILED(hr)) ctx.ReportFailure(hr, GetPit());
        value.SetStatus(ITEM_WRITTEN);
      } catch (const _com_error& e) {
        ctx.ReportComError(e, GetPit());
      }
    }
    LONG location = 0;
    if (const HRESULT written = todo->WriteEntry(entry.Get(), &location); FAILED(written))
      ctx.ReportFailure(written, GetPit());
  } catch (const _com_error& e) {
    ctx.ReportComError(e, GetPit());
  }
}

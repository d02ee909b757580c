#include "items/calendar/CalendarTodoList.h"

#include <optional>
#include <utility>
#include <vector>

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/QclCalls.h"
#include "items/QclLists.h"
#include "items/calendar/CalendarTodoNote.h"
#include "qcl/QclTodo.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_TODOLIST_NOTE, "calendar_todonote", CCalendarTodoNote, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The locations of every entry, or none after a failure (which is reported for the list).
std::optional<std::vector<LONG>> TodoLocations(CTaskContext& ctx, IQclTodoService& todo) {
  VARIANT list;
  return ListedNumbers(ctx, PIT_TODOLIST, todo.GetLocations(&list), list);
}

// The type of the entry at a location; none after a failure, which is reported for the list.
std::optional<LONG> EntryType(CTaskContext& ctx, IQclTodoService& todo, LONG location, ComPtr<IQclTodoEntry>& entry) {
  LONG type = 0;
  HRESULT hr = todo.ReadEntry(location, &entry);
  if (SUCCEEDED(hr) && !entry) hr = E_POINTER;  // a broken service: that entry is not read
  if (SUCCEEDED(hr)) hr = entry->GetType(&type);
  if (FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_TODOLIST);
    return std::nullopt;
  }
  return type;
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarTodoList, CObjectPhoneItem, kRows)

void CCalendarTodoList::LoadFromCsv(CCsvFile& file) { LoadCollection(file); }

void CCalendarTodoList::CountReadWork(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  // A count the phone cannot tell adds nothing: the read reports what fails then.
  SHORT count = 0;
  const HRESULT hr = Guarded(ctx, GetPit(), E_FAIL, [&] { return TaskService<IQclTodoService>(ctx)->GetCount(&count); });
  if (SUCCEEDED(hr) && count > 0) ctx.AddToProgressTotal(count);
}

void CCalendarTodoList::CountEraseWork(CTaskContext& ctx) { CCalendarTodoList::CountReadWork(ctx); }

void CCalendarTodoList::CountWriteWork(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  ctx.AddToProgressTotal(static_cast<int>(GetChildCount()));
  CCalendarTodoList::CountEraseWork(ctx);  // the write deletes the phone's entries first
}

void CCalendarTodoList::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclTodoService> todo = TaskService<IQclTodoService>(ctx);
    WalkList(ctx, GetPit(), TodoLocations(ctx, *todo), [&](LONG location) {
      ComPtr<IQclTodoEntry> entry;
      const std::optional<LONG> type = EntryType(ctx, *todo, location, entry);
      if (!type) return false;
      if (*type != QCL_TODO_TYPE_TODO) return true;  // another kind of entry: not a to-do
      ComPtr<IQclTodoData> data;
      HRESULT hr = entry->GetData(&data);
      if (SUCCEEDED(hr) && !data) hr = E_POINTER;
      if (FAILED(hr))
        ctx.ReportFailure(hr, GetPit());
      else if (auto* record = AddChildAs<CCalendarTodoNote>(PIT_TODOLIST_NOTE))
        record->ReadTodoData(ctx, *data);
      return true;
    });
  });
}

void CCalendarTodoList::DeleteEntries(CTaskContext& ctx, bool todosOnly) {
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclTodoService> todo = TaskService<IQclTodoService>(ctx);
    WalkList(ctx, GetPit(), TodoLocations(ctx, *todo), [&](LONG location) {
      // An entry whose type is unknown may be no to-do: it stays (reported). Every entry
      // left still closes its unit of the count.
      ComPtr<IQclTodoEntry> entry;
      if (todosOnly && EntryType(ctx, *todo, location, entry) != QCL_TODO_TYPE_TODO) {
        ctx.ReportProgress(GetPit(), 1);
        return true;
      }
      if (const HRESULT hr = todo->DeleteEntry(0, location); FAILED(hr)) {
        ctx.ReportFailure(hr, GetPit());
        return false;
      }
      ctx.ReportProgress(GetPit(), 1);
      return true;
    });
  });
}

void CCalendarTodoList::EraseFromPhone(CTaskContext& ctx) {
  if (IsChosen(ctx)) DeleteEntries(ctx, false);
}

void CCalendarTodoList::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  // Only the to-dos are replaced: entries of other types are never read, so no backup holds
  // them and deleting them here would lose them for good. An erase still deletes every entry.
  DeleteEntries(ctx, true);
  CChildIterator records(*this, RUNTIME_CLASS(CCalendarTodoNote));
  bool first = true;
  while (CPhoneItem* record = records.Next()) {
    if (std::exchange(first, false)) ctx.ReportProgress(GetPit(), 0);
    static_cast<CCalendarTodoNote*>(record)->WriteToPhone(ctx);
    ctx.ReportProgress(PIT_TODOLIST_NOTE, 1);
  }
  SetStatus(ITEM_WRITTEN);
}

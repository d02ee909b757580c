#include "qclsim/TodoService.h"

#include "qclsim/OperationTable.h"
#include "qclsim/SimArrays.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "TodoService.GetCount",
    "TodoService.GetLocations",
    "TodoService.ReadEntry",
    "TodoService.DeleteEntry",
    "TodoService.CreateEntry",
    "TodoService.WriteEntry",
    "TodoService.GetAdapterError",
    "TodoEntry.GetType",
    "TodoEntry.SetType",
    "TodoEntry.GetData",
    "TodoEntry.GetAdapterError",
    "TodoData.GetPriority",
    "TodoData.PutPriority",
    "TodoData.GetText",
    "TodoData.PutText",
    "TodoData.GetAdapterError",
};
}  // namespace

HRESULT CTodoService::GetCount(SHORT* count) {
  CCall call = Enter("TodoService.GetCount");
  // The count is a 16-bit number; a list beyond that tells the largest it can.
  return Answer(call, count, [&] { return ClampedCount(call.Phone().Get<CTodoSection>().entries.Used()); });
}

HRESULT CTodoService::GetLocations(VARIANT* locations) {
  CCall call = Enter("TodoService.GetLocations");
  return AnswerArray(call, locations, [&] { return LocationArray(call.Phone().Get<CTodoSection>().entries); });
}

HRESULT CTodoService::ReadEntry(LONG location, IQclTodoEntry** entry) {
  CCall call = Enter("TodoService.ReadEntry");
  // The out pointer is cleared before the call's failure is looked at, so it holds null on the
  // failure paths that follow.
  if (!ClearOut(entry)) return E_POINTER;
  if (call.Failed()) return call.Result();
  const TodoEntryData* stored = call.Phone().Get<CTodoSection>().entries.At(location);
  if (stored == nullptr) return call.Fail(QCL_ERROR_TODO_NO_ENTRY);
  *entry = tsl::com::MakeObject<CTodoEntry>(*stored).Detach();
  return S_OK;
}

HRESULT CTodoService::DeleteEntry(LONG, LONG location) {
  CCall call = Enter("TodoService.DeleteEntry");
  if (call.Failed()) return call.Result();
  if (!call.Phone().Get<CTodoSection>().entries.Erase(location)) return call.Fail(QCL_ERROR_TODO_NO_ENTRY);
  return call.Changed();
}

HRESULT CTodoService::CreateEntry(IQclTodoEntry** entry) {
  CCall call = Enter("TodoService.CreateEntry");
  if (!ClearOut(entry)) return E_POINTER;
  if (call.Failed()) return call.Result();
  *entry = tsl::com::MakeObject<CTodoEntry>().Detach();
  return S_OK;
}

HRESULT CTodoService::WriteEntry(IQclTodoEntry* entry, LONG* location) {
  CCall call = Enter("TodoService.WriteEntry");
  if (call.Failed()) return call.Result();
  if (location == nullptr) return E_POINTER;
  const auto* ours = dynamic_cast<const CTodoEntry*>(entry);
  if (ours == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  CLocationMap<TodoEntryData>& entries = call.Phone().Get<CTodoSection>().entries;
  if (entries.Full()) return call.Fail(QCL_ERROR_TODO_FULL);
  *location = entries.Store(ours->Data());
  return call.Changed();
}

HRESULT CTodoService::GetAdapterError(LONG* error) { return AdapterError("TodoService.GetAdapterError", error); }

HRESULT CTodoEntry::GetType(LONG* type) {
  CCall call = Enter("TodoEntry.GetType", Needs::Nothing);
  return Answer(call, type, [&] { return data_->type; });
}

HRESULT CTodoEntry::SetType(LONG type) {
  CCall call = Enter("TodoEntry.SetType", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // Changes the shared data only. Changed is not called, because the phone's list is untouched
  // until WriteEntry.
  data_->type = type;
  return S_OK;
}

HRESULT CTodoEntry::GetData(IQclTodoData** data) {
  CCall call = Enter("TodoEntry.GetData", Needs::Nothing);
  if (!ClearOut(data)) return E_POINTER;
  if (call.Failed()) return call.Result();
  *data = tsl::com::MakeObject<CTodoData>(data_).Detach();
  return S_OK;
}

HRESULT CTodoEntry::GetAdapterError(LONG* error) { return AdapterError("TodoEntry.GetAdapterError", error); }

HRESULT CTodoData::GetPriority(LONG* priority) {
  CCall call = Enter("TodoData.GetPriority", Needs::Nothing);
  return Answer(call, priority, [&] { return data_->priority; });
}

HRESULT CTodoData::PutPriority(LONG priority) {
  CCall call = Enter("TodoData.PutPriority", Needs::Nothing);
  if (call.Failed()) return call.Result();
  data_->priority = priority;
  return S_OK;
}

HRESULT CTodoData::GetText(BSTR* text) {
  CCall call = Enter("TodoData.GetText", Needs::Nothing);
  return Answer(call, text, [&] { return BSTR(data_->text); });
}

HRESULT CTodoData::PutText(const BSTR& text) {
  CCall call = Enter("TodoData.PutText", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // Copies the characters, so the caller's string need not outlive the call.
  data_->text = text.str();
  return S_OK;
}

HRESULT CTodoData::GetAdapterError(LONG* error) { return AdapterError("TodoData.GetAdapterError", error); }

}  // namespace tsl::qclsim

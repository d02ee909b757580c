/*
 * Answers the notepad calls of the simulated phone from the location map in its notepad section.
 * Reading a note yields an item with a copy of its own, so edits to that item reach the phone only
 * when it is passed to AddItem, which stores them as another note. An item and the data objects
 * taken from it share one note, so type and text can be set in any order before adding.
 */
#include "qclsim/NotepadService.h"

#include "qclsim/OperationTable.h"
#include "qclsim/SimArrays.h"

namespace tsl::qclsim {

namespace {
// Each name given to Enter below must be listed here, since a call under an unlisted name stops
// the process.
const COperationTable kOperations{
    "NotepadService.GetLocations",
    "NotepadService.GetItem",
    "NotepadService.AddItem",
    "NotepadService.DeleteAll",
    "NotepadService.GetAdapterError",
    "NotepadItem.Create",
    "NotepadItem.GetType",
    "NotepadItem.SetType",
    "NotepadItem.GetData",
    "NotepadItem.GetAdapterError",
    "NoteData.GetText",
    "NoteData.PutText",
    "NoteData.GetAdapterError",
};
}  // namespace

HRESULT CNotepadService::GetLocations(LONG, VARIANT* locations) {
  CCall call = Enter("NotepadService.GetLocations");
  return AnswerArray(call, locations, [&] { return LocationArray(call.Phone().Get<CNotepadSection>().notes); });
}

HRESULT CNotepadService::GetItem(LONG location, IQclNotepadItem** item) {
  CCall call = Enter("NotepadService.GetItem");
  // Checked ahead of the call's own result, so a null pointer answers E_POINTER even when a fault
  // is set; AddItem checks in the opposite order.
  if (!ClearOut(item)) return E_POINTER;
  if (call.Failed()) return call.Result();
  const NoteEntryData* stored = call.Phone().Get<CNotepadSection>().notes.At(location);
  if (stored == nullptr) return call.Fail(QCL_ERROR_NO_SUCH_NOTE);
  *item = tsl::com::MakeObject<CNotepadItem>(*stored).Detach();
  return S_OK;
}

HRESULT CNotepadService::AddItem(IQclNotepadItem* item, LONG* location) {
  CCall call = Enter("NotepadService.AddItem");
  if (call.Failed()) return call.Result();
  if (location == nullptr) return E_POINTER;
  // The cast gives null both for a null item and for another implementation of the interface, so
  // both are refused alike.
  const auto* ours = dynamic_cast<const CNotepadItem*>(item);
  if (ours == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  CLocationMap<NoteEntryData>& notes = call.Phone().Get<CNotepadSection>().notes;
  if (notes.Full()) return call.Fail(QCL_ERROR_NOTEPAD_FULL);
  // A copy, so clearing the text leaves the caller's item intact: an item of type 1 with text
  // "abc" is stored with no text but still answers "abc".
  NoteEntryData note = ours->Data();
  if (note.type != QCL_NOTE_TYPE_TEXT) note.text.clear();  // only a text note keeps a text
  *location = notes.Store(std::move(note));
  return call.Changed();
}

HRESULT CNotepadService::DeleteAll(LONG) {
  CCall call = Enter("NotepadService.DeleteAll");
  if (call.Failed()) return call.Result();
  call.Phone().Get<CNotepadSection>().notes.Clear();
  return call.Changed();
}

HRESULT CNotepadService::GetAdapterError(LONG* error) { return AdapterError("NotepadService.GetAdapterError", error); }

HRESULT CNotepadItem::FinalConstruct() { return Enter("NotepadItem.Create", Needs::Nothing).Result(); }

HRESULT CNotepadItem::GetType(LONG* type) {
  CCall call = Enter("NotepadItem.GetType", Needs::Nothing);
  return Answer(call, type, [&] { return data_->type; });
}

HRESULT CNotepadItem::SetType(LONG type) {
  CCall call = Enter("NotepadItem.SetType", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // The text stays, so switching from type 0 to 1 and back loses nothing.
  data_->type = type;
  return S_OK;
}

// Each call makes a new data object over the same shared note, which stays alive even after the
// item is released.
HRESULT CNotepadItem::GetData(IQclNoteData** data) {
  CCall call = Enter("NotepadItem.GetData", Needs::Nothing);
  if (!ClearOut(data)) return E_POINTER;
  if (call.Failed()) return call.Result();
  *data = tsl::com::MakeObject<CNoteData>(data_).Detach();
  return S_OK;
}

HRESULT CNotepadItem::GetAdapterError(LONG* error) { return AdapterError("NotepadItem.GetAdapterError", error); }

HRESULT CNoteData::GetText(BSTR* text) {
  CCall call = Enter("NoteData.GetText", Needs::Nothing);
  return Answer(call, text, [&] { return BSTR(data_->text); });
}

HRESULT CNoteData::PutText(const BSTR& text) {
  CCall call = Enter("NoteData.PutText", Needs::Nothing);
  if (call.Failed()) return call.Result();
  data_->text = text.str();
  return S_OK;
}

HRESULT CNoteData::GetAdapterError(LONG* error) { return AdapterError("NoteData.GetAdapterError", error); }

}  // namespace tsl::qclsim

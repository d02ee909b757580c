#include "qclsim/VoiceMemoService.h"

#include <vector>

#include "qclsim/OperationTable.h"
#include "qclsim/SimArrays.h"

namespace tsl::qclsim {

namespace {

// The names match the strings passed to Enter and AdapterError below and must be kept in step with
// them.
const COperationTable kOperations{
    "VoiceMemoService.AddMemo",
    "VoiceMemoService.GetMemo",
    "VoiceMemoService.DeleteMemo",
    "VoiceMemoService.GetAdapterError",
    "VoiceMemoService.ListMemos",
    "VoiceMemo.Create",
    "VoiceMemo.GetId",
    "VoiceMemo.GetAdapterError",
    "VoiceMemo.GetDetails",
    "VoiceMemoDetails.GetSound",
    "VoiceMemoDetails.PutSound",
    "VoiceMemoDetails.GetRecordTime",
    "VoiceMemoDetails.PutRecordTime",
    "VoiceMemoDetails.GetAlarmStatus",
    "VoiceMemoDetails.PutAlarmStatus",
    "VoiceMemoDetails.GetAlarmTime",
    "VoiceMemoDetails.PutAlarmTime",
    "VoiceMemoDetails.GetTitle",
    "VoiceMemoDetails.PutTitle",
    "VoiceMemoDetails.GetAdapterError",
};


// The service knows one memo list; any other selector is an argument the phone does not know.
bool KnownList(LONG list) { return list == QCL_VOICE_MEMO_LIST; }

}  // namespace

HRESULT CVoiceMemoService::AddMemo(IQclVoiceMemo* memo, SHORT* id) {
  CCall call = Enter("VoiceMemoService.AddMemo", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  if (id == nullptr) return E_POINTER;
  const auto* ours = dynamic_cast<const CVoiceMemo*>(memo);
  if (ours == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const SHORT added = call.Phone().Get<CVoiceMemoSection>().Add(ours->Data());
  if (added == 0) return call.Fail(QCL_ERROR_VOICE_MEMOS_FULL);
  *id = added;
  return call.Changed();
}

HRESULT CVoiceMemoService::GetMemo(SHORT id, IUnknown** memo) {
  CCall call = Enter("VoiceMemoService.GetMemo", Needs::CurrentModel);
  if (!ClearOut(memo)) return E_POINTER;
  if (call.Failed()) return call.Result();
  const auto& memos = call.Phone().Get<CVoiceMemoSection>().memos;
  const auto found = memos.find(id);
  // An unknown identifier is the phone's own error, and *memo is already null by then.
  if (found == memos.end()) return call.Fail(QCL_ERROR_NO_SUCH_MEMO);
  *memo = static_cast<IQclVoiceMemo*>(tsl::com::MakeObject<CVoiceMemo>(id, found->second).Detach());
  return S_OK;
}

HRESULT CVoiceMemoService::DeleteMemo(LONG list, SHORT id) {
  CCall call = Enter("VoiceMemoService.DeleteMemo", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  if (!KnownList(list)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  if (!call.Phone().Get<CVoiceMemoSection>().Erase(id)) return call.Fail(QCL_ERROR_NO_SUCH_MEMO);
  return call.Changed();
}

HRESULT CVoiceMemoService::GetAdapterError(LONG* error) {
  return AdapterError("VoiceMemoService.GetAdapterError", error);
}

HRESULT CVoiceMemoService::ListMemos(LONG list, VARIANT* ids) {
  CCall call = Enter("VoiceMemoService.ListMemos", Needs::CurrentModel);
  // The refusal is recorded in the call and not returned here, so AnswerArray answers a bad
  // selector in the same way as a call that failed on entry.
  if (!call.Failed() && !KnownList(list)) call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  return AnswerArray(call, ids, [&] {
    std::vector<SHORT> known;
    // The map is ordered by its key, so the identifiers come out ascending whatever order the
    // memos were added in.
    for (const auto& memo : call.Phone().Get<CVoiceMemoSection>().memos) known.push_back(memo.first);
    return NumberArray<SHORT>(VT_I2, known);
  });
}

// The result of entering is the result of construction, so a failure set for VoiceMemo.Create is
// told to whoever constructs the memo.
HRESULT CVoiceMemo::FinalConstruct() { return Enter("VoiceMemo.Create", Needs::Nothing).Result(); }

HRESULT CVoiceMemo::GetId(SHORT* id) {
  CCall call = Enter("VoiceMemo.GetId", Needs::Nothing);
  return Answer(call, id, [&] { return id_; });
}

HRESULT CVoiceMemo::GetAdapterError(LONG* error) { return AdapterError("VoiceMemo.GetAdapterError", error); }

HRESULT CVoiceMemo::GetDetails(IUnknown** details) {
  CCall call = Enter("VoiceMemo.GetDetails", Needs::Nothing);
  // Clears the out pointer first, so a failed call leaves null behind.
  if (!ClearOut(details)) return E_POINTER;
  if (call.Failed()) return call.Result();
  *details = static_cast<IQclVoiceMemoDetails*>(tsl::com::MakeObject<CVoiceMemoDetails>(data_).Detach());
  return S_OK;
}

HRESULT CVoiceMemoDetails::GetSound(VARIANT* sound) {
  CCall call = Enter("VoiceMemoDetails.GetSound", Needs::Nothing);
  return AnswerArray(call, sound, [&] { return NumberArray<BYTE>(VT_UI1, data_->sound); });
}

HRESULT CVoiceMemoDetails::PutSound(const VARIANT& sound) {
  CCall call = Enter("VoiceMemoDetails.PutSound", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // The type must be exactly an array of bytes: arrays of wider numbers and by-reference variants
  // are refused, and so is a missing array. The copy below relies on this, as it counts one byte
  // for each element.
  if (sound.vt != (VT_ARRAY | VT_UI1) || !sound.parray) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  SAFEARRAY* array = sound.parray.get();
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  const auto* bytes = static_cast<const BYTE*>(data);
  // Replaces the whole recording while the array is held by the access call: 3 bytes put over a
  // longer sound leave 3 bytes, and an empty array leaves none. The memo does not need the
  // caller's array afterwards.
  data_->sound.assign(bytes, bytes + array->Count());
  SafeArrayUnaccessData(array);
  return S_OK;
}

HRESULT CVoiceMemoDetails::GetRecordTime(DATE* time) {
  CCall call = Enter("VoiceMemoDetails.GetRecordTime", Needs::Nothing);
  return Answer(call, time, [&] { return data_->recordTime; });
}

HRESULT CVoiceMemoDetails::PutRecordTime(DATE time) {
  CCall call = Enter("VoiceMemoDetails.PutRecordTime", Needs::Nothing);
  if (call.Failed()) return call.Result();
  data_->recordTime = time;
  return S_OK;
}

HRESULT CVoiceMemoDetails::GetAlarmStatus(VARIANT_BOOL* on) {
  CCall call = Enter("VoiceMemoDetails.GetAlarmStatus", Needs::Nothing);
  // VARIANT_TRUE is -1 and not 1, so the bool is mapped by hand and not cast.
  return Answer(call, on, [&] { return data_->alarm ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT CVoiceMemoDetails::PutAlarmStatus(VARIANT_BOOL on) {
  CCall call = Enter("VoiceMemoDetails.PutAlarmStatus", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // Any value but 0 switches the alarm on: 1 and -1 are both stored as true and read back as
  // VARIANT_TRUE.
  data_->alarm = on != VARIANT_FALSE;
  return S_OK;
}

HRESULT CVoiceMemoDetails::GetAlarmTime(DATE* time) {
  CCall call = Enter("VoiceMemoDetails.GetAlarmTime", Needs::Nothing);
  return Answer(call, time, [&] { return data_->alarmTime; });
}

HRESULT CVoiceMemoDetails::PutAlarmTime(DATE time) {
  CCall call = Enter("VoiceMemoDetails.PutAlarmTime", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // Sets the time alone; the alarm status is a separate value and stays as it was.
  data_->alarmTime = time;
  return S_OK;
}

HRESULT CVoiceMemoDetails::GetTitle(BSTR* title) {
  CCall call = Enter("VoiceMemoDetails.GetTitle", Needs::Nothing);
  return Answer(call, title, [&] { return BSTR(data_->title); });
}

HRESULT CVoiceMemoDetails::PutTitle(const BSTR& title) {
  CCall call = Enter("VoiceMemoDetails.PutTitle", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // Copies the text into the memo's data. Like the other setters here it does not call Changed,
  // which AddMemo does once the memo is stored.
  data_->title = title.str();
  return S_OK;
}

HRESULT CVoiceMemoDetails::GetAdapterError(LONG* error) {
  return AdapterError("VoiceMemoDetails.GetAdapterError", error);
}

}  // namespace tsl::qclsim

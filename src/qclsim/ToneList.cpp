/*
 * Serves a tone list from its own copy, without needing a phone, and makes a new CTone object for
 * each request.
 */
#include "qclsim/ToneList.h"

#include "qclsim/OperationTable.h"
#include "qclsim/Tone.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "ToneList.GetToneCount",
    "ToneList.GetTone",
    "ToneList.GetAdapterError",
};
}  // namespace

HRESULT CToneList::GetToneCount(LONG* count) {
  CCall call = Enter("ToneList.GetToneCount", Needs::Nothing);
  return Answer(call, count, [&] { return static_cast<LONG>(tones_.size()); });
}

HRESULT CToneList::GetTone(LONG position, IQclTone** tone) {
  CCall call = Enter("ToneList.GetTone", Needs::Nothing);
  if (tone == nullptr) return E_POINTER;
  *tone = nullptr;
  if (call.Failed()) return call.Result();
  // Positions count from 0: in a list of 3 tones, 2 is the last and 3 is refused. An empty list
  // refuses every position.
  if (position < 0 || position >= static_cast<LONG>(tones_.size())) {
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  *tone = tsl::com::MakeObject<CTone>(tones_[static_cast<std::size_t>(position)]).Detach();
  return S_OK;
}

HRESULT CToneList::GetAdapterError(LONG* error) { return AdapterError("ToneList.GetAdapterError", error); }

}  // namespace tsl::qclsim

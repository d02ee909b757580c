/*
 * Hands out the phone's tones as a CToneList, for current models only.
 */
#include "qclsim/ToneService.h"

#include "qclsim/OperationTable.h"
#include "qclsim/ToneList.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "ToneService.GetToneList",
    "ToneService.GetAdapterError",
};
}  // namespace

HRESULT CToneService::GetToneList(IQclToneList** list) {
  CCall call = Enter("ToneService.GetToneList", Needs::CurrentModel);
  // The pointer is checked and cleared before the call's failure is returned, so the caller finds
  // null when no list could be made.
  if (list == nullptr) return E_POINTER;
  *list = nullptr;
  if (call.Failed()) return call.Result();
  *list = tsl::com::MakeObject<CToneList>(call.Phone().Get<CToneSection>().tones).Detach();
  return S_OK;
}

HRESULT CToneService::GetAdapterError(LONG* error) { return AdapterError("ToneService.GetAdapterError", error); }

}  // namespace tsl::qclsim

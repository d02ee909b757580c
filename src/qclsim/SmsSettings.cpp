#include "qclsim/SmsSettings.h"

#include "qclsim/OperationTable.h"
#include "qclsim/SmsGsmSet.h"
#include "qclsim/SmsSettingsSection.h"
#include "qclsim/SmsTdmaSet.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "SmsSettings.GetGeneralSettings", "SmsSettings.PutGeneralSettings", "SmsSettings.GetSetCount",
    "SmsSettings.GetParameterSet",    "SmsSettings.PutParameterSet",
};

// VARIANT_TRUE is -1, so a plain 1 is refused.
bool IsFlag(LONG value) { return value == VARIANT_TRUE || value == VARIANT_FALSE; }

// False once the call failed: the kind is one the phone's network has, the index one of its sets.
bool CheckSet(CCall& call, LONG kind, BYTE index) {
  const CConnectionSection& connection = call.Phone().Get<CConnectionSection>();
  // An unknown kind gives E_INVALIDARG whatever the network; a known kind the network lacks gives
  // E_FAIL, the default of Fail.
  if (kind != QCL_SMS_SET_GSM && kind != QCL_SMS_SET_TDMA) {
    call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  } else if (kind == QCL_SMS_SET_GSM ? !connection.IsGsm() : !connection.IsTdma()) {
    call.Fail(QCLSIM_ERROR_NOT_SUPPORTED);
  } else if (index < 1 || index > call.Phone().Get<CSmsSettingsSection>().SetCount()) {
    // With a set count of 3, indexes 1 to 3 pass while 0 and 4 end here.
    call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  return !call.Failed();
}

// The set object of ours behind `set` with interface I, or null.
template <class Ours, class I>
const Ours* OursOf(IUnknown* set) {
  // The result carries no reference: typed drops its own on return, so the caller's reference must
  // keep the object alive. Another class behind the same interface gives null.
  const tsl::com::ComPtr<I> typed = tsl::com::ComPtr<IUnknown>(set).As<I>();
  return dynamic_cast<const Ours*>(typed.Get());
}
}  // namespace

HRESULT CSmsSettings::GetGeneralSettings(LONG* cellInfo, LONG* replyPath, LONG* confirmationRequest,
                                         LONG* gprsAllowed) {
  CCall call = Enter("SmsSettings.GetGeneralSettings", Needs::CurrentModel);
  // Null pointers are reported even ahead of a failed call, and before the first write, so the
  // four outputs are filled together or not at all.
  if (!cellInfo || !replyPath || !confirmationRequest || !gprsAllowed) return E_POINTER;
  if (call.Failed()) return call.Result();
  const SmsGeneralSettings& general = call.Phone().Get<CSmsSettingsSection>().general;
  *cellInfo = general.cellInfo;
  *replyPath = general.replyPath;
  *confirmationRequest = general.confirmationRequest;
  *gprsAllowed = general.gprsAllowed;
  return S_OK;
}

HRESULT CSmsSettings::PutGeneralSettings(LONG cellInfo, LONG replyPath, LONG confirmationRequest, LONG gprsAllowed) {
  CCall call = Enter("SmsSettings.PutGeneralSettings", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  if (!IsFlag(cellInfo) || !IsFlag(replyPath) || !IsFlag(confirmationRequest) || !IsFlag(gprsAllowed))
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  call.Phone().Get<CSmsSettingsSection>().StoreGeneral({cellInfo, replyPath, confirmationRequest, gprsAllowed});
  return call.Changed();
}

HRESULT CSmsSettings::GetSetCount(BYTE* count) {
  CCall call = Enter("SmsSettings.GetSetCount", Needs::CurrentModel);
  return Answer(call, count, [&] { return static_cast<BYTE>(call.Phone().Get<CSmsSettingsSection>().SetCount()); });
}

HRESULT CSmsSettings::GetParameterSet(LONG kind, BYTE index, IUnknown** set) {
  CCall call = Enter("SmsSettings.GetParameterSet", Needs::CurrentModel);
  // Cleared before the other checks, so a failed call leaves null in *set.
  if (!ClearOut(set)) return E_POINTER;
  if (call.Failed() || !CheckSet(call, kind, index)) return call.Result();
  const CSmsSettingsSection& section = call.Phone().Get<CSmsSettingsSection>();
  if (kind == QCL_SMS_SET_GSM) {
    *set = static_cast<IQclSmsGsmSet*>(tsl::com::MakeObject<CSmsGsmSet>(section.GsmSet(index)).Detach());
  } else {
    *set = static_cast<IQclSmsTdmaSet*>(tsl::com::MakeObject<CSmsTdmaSet>(section.TdmaSet(index)).Detach());
  }
  return S_OK;
}

HRESULT CSmsSettings::PutParameterSet(LONG kind, BYTE index, IUnknown* set) {
  CCall call = Enter("SmsSettings.PutParameterSet", Needs::CurrentModel);
  if (call.Failed() || !CheckSet(call, kind, index)) return call.Result();
  CSmsSettingsSection& section = call.Phone().Get<CSmsSettingsSection>();
  if (kind == QCL_SMS_SET_GSM) {
    const auto* ours = OursOf<CSmsGsmSet, IQclSmsGsmSet>(set);
    if (ours == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    section.StoreGsmSet(index, ours->Values());
  } else {
    const auto* ours = OursOf<CSmsTdmaSet, IQclSmsTdmaSet>(set);
    if (ours == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    section.StoreTdmaSet(index, ours->Values());
  }
  return call.Changed();
}

}  // namespace tsl::qclsim

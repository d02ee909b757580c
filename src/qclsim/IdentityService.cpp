/*
 * Answers the identity reads from the phone's CIdentitySection and the capability query from its
 * legacy calendar section. ReadPhoneId and QueryCapability enter with Needs::LegacyModel, the
 * other reads without it. The operation names follow the interfaces rather than this class, so a
 * fault for ReadImei is keyed "IdentityDetails.ReadImei".
 */
#include "qclsim/IdentityService.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "IdentityService.ReadProductCode",
    "IdentityDetails.ReadImei",
    "IdentityDetails.ReadPhoneId",
    "Capabilities.QueryCapability",
    "IdentityService.GetAdapterError",
};
}  // namespace

namespace {

// A failed call is reported before a null `out`, and `out` is written only on success.
HRESULT ReadText(CCall& call, const std::string& text, BSTR* out) {
  if (call.Failed()) return call.Result();
  if (out == nullptr) return E_POINTER;
  *out = BSTR(Utf8ToUtf16(text));
  return S_OK;
}

}  // namespace

HRESULT CIdentityService::ReadProductCode(BSTR* productCode) {
  CCall call = Enter("IdentityService.ReadProductCode");
  // The argument is evaluated before ReadText can check the call, so the condition keeps a failed
  // call from reaching Phone(). The empty text is then never handed out.
  return ReadText(call, call.Failed() ? "" : call.Phone().Get<CIdentitySection>().productCode, productCode);
}

HRESULT CIdentityService::ReadImei(BSTR* imei) {
  CCall call = Enter("IdentityDetails.ReadImei");
  return ReadText(call, call.Failed() ? "" : call.Phone().Get<CIdentitySection>().imei, imei);
}

HRESULT CIdentityService::ReadPhoneId(BSTR* phoneId) {
  CCall call = Enter("IdentityDetails.ReadPhoneId", Needs::LegacyModel);
  return ReadText(call, call.Failed() ? "" : call.Phone().Get<CIdentitySection>().phoneId, phoneId);
}

HRESULT CIdentityService::QueryCapability(LONG capability, SHORT* flag) {
  CCall call = Enter("Capabilities.QueryCapability", Needs::LegacyModel);
  return Answer(call, flag, [&] {
    // An unknown capability is answered with 0 and is not an error.
    return capability == QCL_CAPABILITY_LEGACY_CALENDAR ? call.Phone().Get<CLegacyCalendarSection>().readable
                                                       : SHORT{0};
  });
}

HRESULT CIdentityService::GetAdapterError(LONG* error) { return AdapterError("IdentityService.GetAdapterError", error); }

}  // namespace tsl::qclsim

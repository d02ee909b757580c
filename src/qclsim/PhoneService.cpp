#include "qclsim/PhoneService.h"

#include "platform/oledate.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "PhoneService.GetMediaType",
    "LegacyPhone.GetDateTime",
    "LegacyPhone.SetDateTime",
    "LegacySettings.GetAnyKeyAnswer",
    "LegacySettings.GetWelcomeText",
    "PhoneService.GetAdapterError",
};
}  // namespace

HRESULT CPhoneService::GetMediaType(LONG* mediaType, LONG* port) {
  CCall call = Enter("PhoneService.GetMediaType");
  if (call.Failed()) return call.Result();
  if (mediaType == nullptr || port == nullptr) return E_POINTER;
  const CConnectionSection& connection = call.Phone().Get<CConnectionSection>();
  *mediaType = connection.mediaType;
  *port = connection.port;
  return S_OK;
}

HRESULT CPhoneService::GetDateTime(DATE* value) {
  CCall call = Enter("LegacyPhone.GetDateTime", Needs::LegacyModel);
  if (call.Failed()) return call.Result();
  if (value == nullptr) return E_POINTER;
  *value = call.Phone().Get<CClockSection>().Now();
  return S_OK;
}

HRESULT CPhoneService::SetDateTime(DATE value) {
  CCall call = Enter("LegacyPhone.SetDateTime", Needs::LegacyModel);
  if (call.Failed()) return call.Result();
  if (!tsl::platform::IsValidDate(value)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  call.Phone().Get<CClockSection>().Set(value);
  call.Changed();
  return S_OK;
}

HRESULT CPhoneService::GetAnyKeyAnswer(SHORT* value) {
  CCall call = Enter("LegacySettings.GetAnyKeyAnswer", Needs::LegacyModel);
  return Answer(call, value, [&] { return call.Phone().Get<CSettingsSection>().anyKeyAnswer; });
}

HRESULT CPhoneService::GetWelcomeText(BSTR* text) {
  CCall call = Enter("LegacySettings.GetWelcomeText", Needs::LegacyModel);
  return Answer(call, text, [&] { return BSTR(call.Phone().Get<CSettingsSection>().welcomeText); });
}

HRESULT CPhoneService::GetAdapterError(LONG* error) { return AdapterError("PhoneService.GetAdapterError", error); }

}  // namespace tsl::qclsim

#include "qclsim/SettingsService.h"

#include "qclsim/OperationTable.h"
#include "qclsim/Setting.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "SettingsService.GetSetting",
    "SettingsService.SetSetting",
};
}  // namespace

HRESULT CSettingsService::GetSetting(LONG id, IQclSetting** setting) {
  CCall call = Enter("SettingsService.GetSetting", Needs::CurrentModel);
  if (setting == nullptr) return E_POINTER;
  *setting = nullptr;
  if (call.Failed()) return call.Result();
  std::optional<SettingValue> value = call.Phone().Get<CSettingsSection>().Get(id);
  if (!value) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  *setting = tsl::com::MakeObject<CSetting>(id, std::move(*value)).Detach();
  return S_OK;
}

HRESULT CSettingsService::SetSetting(LONG id, IQclSetting* setting) {
  CCall call = Enter("SettingsService.SetSetting", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  // Only a setting this phone handed out, stored under its own number.
  const auto* ours = dynamic_cast<const CSetting*>(setting);
  if (ours == nullptr || ours->Id() != id || !call.Phone().Get<CSettingsSection>().Set(id, ours->Value())) {
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  call.Changed();
  return S_OK;
}

}  // namespace tsl::qclsim

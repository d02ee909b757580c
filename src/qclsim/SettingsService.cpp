/*
 * Answers settings as separate copies and the flashlight flags as an array of VARIANT_BOOL, and
 * takes both back into the phone's settings section. A setting travels from GetSetting through the
 * CSetting object, where the client changes it, to SetSetting under the same number; the flags are
 * read and replaced as a whole. The calls ask for a current model, so a first-generation phone is
 * refused in Enter before the section is touched.
 */
#include "qclsim/SettingsService.h"

#include "platform/safearray.h"
#include "qclsim/OperationTable.h"
#include "qclsim/Setting.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "SettingsService.GetSetting",
    "SettingsService.SetSetting",
    "SettingsService.GetFlashlightSettings",
    "SettingsService.PutFlashlightSettings",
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
  // Set is the last test and also does the store, so an object of another number is refused with
  // the section unchanged. A null setting fails the first test.
  if (ours == nullptr || ours->Id() != id || !call.Phone().Get<CSettingsSection>().Set(id, ours->Value())) {
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  return call.Changed();
}

}  // namespace tsl::qclsim

namespace tsl::qclsim {

HRESULT CSettingsService::GetFlashlightSettings(VARIANT* settings) {
  CCall call = Enter("SettingsService.GetFlashlightSettings", Needs::CurrentModel);
  if (settings == nullptr) return E_POINTER;
  *settings = VARIANT();
  if (call.Failed()) return call.Result();
  const std::vector<VARIANT_BOOL>& flags = call.Phone().Get<CSettingsSection>().flashlight;
  std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(VT_BOOL, 0, static_cast<ULONG>(flags.size()));
  if (!array) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(flags.size()); ++i) SafeArrayPutElement(array.get(), &i, &flags[i]);
  VARIANT answer = VARIANT::Typed(VT_ARRAY | VT_BOOL);
  answer.parray = std::move(array);
  *settings = std::move(answer);
  return S_OK;
}

HRESULT CSettingsService::PutFlashlightSettings(const VARIANT& settings) {
  CCall call = Enter("SettingsService.PutFlashlightSettings", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  // The phone's own positions, each -1 or 0, in an array of VARIANT_BOOL elements.
  CSettingsSection& section = call.Phone().Get<CSettingsSection>();
  const SAFEARRAY* array = settings.parray.get();
  // Type and element size are settled before any element is fetched, because SafeArrayGetElement
  // copies a whole element into a VARIANT_BOOL slot.
  if (settings.vt != (VT_ARRAY | VT_BOOL) || array == nullptr || array->Vartype() != VT_BOOL ||
      array->ElementSize() != sizeof(VARIANT_BOOL) || array->Count() != section.flashlight.size()) {
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  // Collected aside first, so a bad element halfway through leaves the phone's flags as they were.
  std::vector<VARIANT_BOOL> flags(array->Count());
  for (LONG i = 0; i < static_cast<LONG>(flags.size()); ++i) {
    // The caller's array need not start at 0: with a lower bound of 1, the phone's position 0 is
    // read from index 1.
    const LONG index = array->LBound() + i;
    if (FAILED(SafeArrayGetElement(array, &index, &flags[static_cast<std::size_t>(i)])) ||
        (flags[static_cast<std::size_t>(i)] != VARIANT_TRUE && flags[static_cast<std::size_t>(i)] != VARIANT_FALSE)) {
      return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    }
  }
  section.StoreFlashlight(std::move(flags));
  return call.Changed();
}

}  // namespace tsl::qclsim

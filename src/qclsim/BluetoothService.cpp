#include "qclsim/BluetoothService.h"

#include "qclsim/AdvancedSections.h"
#include "qclsim/BluetoothSetting.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "BluetoothService.StoreSetting",
    "BluetoothService.GetSetting",
    "BluetoothService.GetAdapterError",
    "BluetoothSetting.GetActivation",
    "BluetoothSetting.SetActivation",
    "BluetoothSetting.GetVisibility",
    "BluetoothSetting.SetVisibility",
    "BluetoothSetting.GetDeviceName",
    "BluetoothSetting.SetDeviceName",
    "BluetoothSetting.GetAdapterError",
};
// The device name counts as a setting only while the section says the phone has one, so reading
// and storing it are refused together.
bool Known(const CBluetoothSection& section, LONG number) {
  return number == QCL_BT_ACTIVATION || number == QCL_BT_VISIBILITY ||
         (number == QCL_BT_DEVICE_NAME && section.hasDeviceName);
}
}  // namespace

HRESULT CBluetoothService::StoreSetting(LONG number, IQclBluetoothSetting* setting) {
  CCall call = Enter("BluetoothService.StoreSetting");
  if (call.Failed()) return call.Result();
  auto* source = dynamic_cast<CBluetoothSetting*>(setting);
  if (source == nullptr) return E_POINTER;
  CBluetoothSection& section = call.Phone().Get<CBluetoothSection>();
  if (!Known(section, number)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  // A setting number carries its own value; the others in the object are not its to change.
  if (number == QCL_BT_ACTIVATION) section.settings.active = source->Data().active;
  if (number == QCL_BT_VISIBILITY) section.settings.visibility = source->Data().visibility;
  if (number == QCL_BT_DEVICE_NAME) section.settings.deviceName = source->Data().deviceName;
  section.MarkPresent();
  return call.Changed();
}

HRESULT CBluetoothService::GetSetting(LONG number, IQclBluetoothSetting** setting) {
  CCall call = Enter("BluetoothService.GetSetting");
  // Tested before the call's own result, so that the output can be set to null on a failed call
  // too.
  if (setting == nullptr) return E_POINTER;
  *setting = nullptr;
  if (call.Failed()) return call.Result();
  const CBluetoothSection& section = call.Phone().Get<CBluetoothSection>();
  if (!Known(section, number)) return call.Fail(QCL_ERROR_BT_NO_SUCH_SETTING, E_INVALIDARG);
  *setting = tsl::com::MakeObject<CBluetoothSetting>(number, section.settings).Detach();
  return S_OK;
}

HRESULT CBluetoothService::GetAdapterError(LONG* error) { return AdapterError("BluetoothService.GetAdapterError", error); }

}  // namespace tsl::qclsim

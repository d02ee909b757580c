// The Bluetooth service: settings 0 to 2; an image may say the phone has no device name.
#pragma once

#include "qcl/QclBluetooth.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CBluetoothService final : public CSimObject<IQclBluetoothService> {
 public:
  HRESULT StoreSetting(LONG number, IQclBluetoothSetting* setting) override;
  HRESULT GetSetting(LONG number, IQclBluetoothSetting** setting) override;
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim

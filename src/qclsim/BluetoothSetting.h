// A copy of the Bluetooth settings as setting `number`; storing it takes that number's value only.
#pragma once

#include "qcl/QclBluetooth.h"
#include "qclsim/AdvancedSections.h"
#include "qclsim/ValueObject.h"

namespace tsl::qclsim {

// The number is fixed at construction and limits no setter: an object fetched for the visibility
// also accepts SetActivation, but storing it under QCL_BT_VISIBILITY copies the visibility alone.
class CBluetoothSetting final : public CValueObject<IQclBluetoothSetting> {
 public:
  CBluetoothSetting(LONG number, BluetoothSettingData data) : number_(number), data_(std::move(data)) {}
  LONG Number() const { return number_; }
  // StoreSetting picks the field by its own number argument, not by Number(), so an object read as
  // one setting can be stored as another.
  const BluetoothSettingData& Data() const { return data_; }

  HRESULT GetActivation(VARIANT_BOOL* v) override {
    return GetValue("BluetoothSetting.GetActivation", v, data_.active ? VARIANT_TRUE : VARIANT_FALSE);
  }
  // Any nonzero value counts as true, so a 1 put here reads back as VARIANT_TRUE, which is -1.
  HRESULT SetActivation(VARIANT_BOOL v) override { return PutValue("BluetoothSetting.SetActivation", data_.active, v != VARIANT_FALSE); }
  HRESULT GetVisibility(LONG* v) override { return GetValue("BluetoothSetting.GetVisibility", v, data_.visibility); }
  HRESULT SetVisibility(LONG v) override { return PutValue("BluetoothSetting.SetVisibility", data_.visibility, v); }
  HRESULT GetDeviceName(BSTR* v) override { return GetText("BluetoothSetting.GetDeviceName", v, data_.deviceName); }
  HRESULT SetDeviceName(const BSTR& v) override { return PutText("BluetoothSetting.SetDeviceName", data_.deviceName, v); }
  HRESULT GetAdapterError(LONG* error) override { return AdapterError("BluetoothSetting.GetAdapterError", error); }

 private:
  LONG number_;
  BluetoothSettingData data_;
};

}  // namespace tsl::qclsim

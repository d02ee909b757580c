// The Bluetooth service: settings 0 (activation), 1 (visibility) and 2 (device name), each a
// setting object whose one meaningful value is the one of its number.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

struct IQclBluetoothSetting;

inline constexpr LONG QCL_BT_ACTIVATION = 0;
inline constexpr LONG QCL_BT_VISIBILITY = 1;
inline constexpr LONG QCL_BT_DEVICE_NAME = 2;

// The adapter error of a setting the phone does not have (setting 2 on a phone without a name).
inline constexpr LONG QCL_ERROR_BT_NO_SUCH_SETTING = 8961;  // 0x2301

struct IQclBluetoothService : IUnknown {
  virtual HRESULT StoreSetting(LONG number, IQclBluetoothSetting* setting) = 0;
  // A copy of setting `number`; a phone without a device name refuses setting 2.
  virtual HRESULT GetSetting(LONG number, IQclBluetoothSetting** setting) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclBluetoothSetting : IUnknown {
  virtual HRESULT GetActivation(VARIANT_BOOL* active) = 0;
  virtual HRESULT SetActivation(VARIANT_BOOL active) = 0;
  virtual HRESULT GetVisibility(LONG* visibility) = 0;
  virtual HRESULT SetVisibility(LONG visibility) = 0;
  virtual HRESULT GetDeviceName(BSTR* name) = 0;
  virtual HRESULT SetDeviceName(const BSTR& name) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclBluetoothSetting, "{A1D57C38-E92F-4B06-8C4A-3F6B0E7D2915}")

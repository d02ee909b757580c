// CQclNotifySink: the engine's sink for the terminal manager's device notifications. Attach and
// removal go to the engine's IDeviceListener; signal and battery changes are ignored.
#pragma once

#include "engine/DeviceListener.h"
#include "platform/unknown.h"
#include "qcl/QclTerminal.h"

class CQclNotifySink final : public tsl::com::Object<IQclTerminalEvents> {
 public:
  explicit CQclNotifySink(IDeviceListener* listener) noexcept : listener(listener) {}

  HRESULT OnPhoneAttached(const BSTR& productCode) override;
  HRESULT OnPhoneRemoved() override;
  HRESULT OnSignalChanged(LONG, LONG) override { return S_OK; }
  HRESULT OnBatteryChanged(LONG, LONG) override { return S_OK; }

  DWORD cookie = 0;  // of the advise on the terminal manager's connection point

 private:
  IDeviceListener* listener;
};

// The terminal manager: device notifications (through its connection point), the current
// terminal with its identifier and network type, and the phone clock of current models.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

// Network types a terminal reports.
inline constexpr LONG QCL_NETWORK_UNKNOWN = 0;
inline constexpr LONG QCL_NETWORK_GSM = 1;
inline constexpr LONG QCL_NETWORK_TDMA = 2;
inline constexpr LONG QCL_NETWORK_GSM_TDMA = 5;
inline constexpr LONG QCL_NETWORK_GSM_WCDMA = 6;

// The phone at the other end of the connection.
struct IQclTerminal : IUnknown {
  virtual HRESULT GetIdentifier(BSTR* identifier) = 0;  // fails on legacy models
  virtual HRESULT GetNetworkType(LONG* networkType) = 0;
};
TSL_INTERFACE_ID(IQclTerminal, "{2350070F-F395-45F9-B829-A8B4A250B92A}")

struct IQclTerminalManager : IUnknown {
  // Attach and removal notifications flow to the advised sinks between these two calls.
  virtual HRESULT StartNotifications() = 0;
  virtual HRESULT StopNotifications() = 0;
  virtual HRESULT GetCurrentTerminal(IQclTerminal** terminal) = 0;
  // The phone clock as an OLE DATE; legacy models keep theirs behind the phone service.
  virtual HRESULT GetDateTime(DATE* value) = 0;
  virtual HRESULT SetDateTime(DATE value) = 0;
};

// The notification interface a sink implements and advises on the terminal manager's
// connection point (IConnectionPointContainer::FindConnectionPoint with this identifier).
// Notifications arrive on a thread of the connection library's own.
struct IQclTerminalEvents : IUnknown {
  virtual HRESULT OnPhoneAttached(const BSTR& productCode) = 0;
  virtual HRESULT OnPhoneRemoved() = 0;
  virtual HRESULT OnSignalChanged(LONG level, LONG quality) = 0;
  virtual HRESULT OnBatteryChanged(LONG level, LONG charging) = 0;
};
TSL_INTERFACE_ID(IQclTerminalEvents, "{F3249673-9A1E-4663-AB75-AF759A901464}")

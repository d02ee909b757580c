// IDeviceListener: what the connection library's notification sink calls, on the library's
// own thread, when a phone attaches or goes away.
#pragma once

#include "platform/bstr.h"

class IDeviceListener {
 public:
  virtual void OnPhoneAttached(const BSTR& productCode) = 0;
  virtual void OnPhoneRemoved() = 0;
  virtual ~IDeviceListener() = default;
};

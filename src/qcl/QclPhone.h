// The phone service: the connection medium, and on legacy models the phone clock through its
// legacy interface.
#pragma once

#include "platform/types.h"
#include "qcl/QclServices.h"

struct IQclPhoneService : IUnknown {
  // mediaType takes the engine's MediaType numbers (0 unknown .. 5 USB); port is the
  // connection's port number on that medium.
  virtual HRESULT GetMediaType(LONG* mediaType, LONG* port) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclLegacyPhone : IUnknown {
  virtual HRESULT GetDateTime(DATE* value) = 0;
  virtual HRESULT SetDateTime(DATE value) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclLegacyPhone, "{DA4C919A-2BC9-4019-8346-DA9956DCE0A4}")

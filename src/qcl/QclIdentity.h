// The identity service: product code, and through its second interface the IMEI and (on
// legacy models) the phone identifier. GetAdapterError gives the adapter error number of the
// last failed call of the same interface.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

struct IQclIdentityService : IUnknown {
  virtual HRESULT ReadProductCode(BSTR* productCode) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclIdentityDetails : IUnknown {
  virtual HRESULT ReadImei(BSTR* imei) = 0;
  virtual HRESULT ReadPhoneId(BSTR* phoneId) = 0;  // legacy models only
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclIdentityDetails, "{71783F80-45F0-43CA-98D7-7BAA3857E7EA}")

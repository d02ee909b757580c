// The MMS service and its settings object.
#pragma once

#include "platform/types.h"
#include "qcl/QclServices.h"

struct IQclMmsSettings;

struct IQclMmsService : IUnknown {
  // A copy of the phone's MMS settings; PutSettings stores a changed copy back.
  virtual HRESULT GetSettings(IQclMmsSettings** settings) = 0;
  virtual HRESULT PutSettings(IQclMmsSettings* settings) = 0;
};

// Two numbers and two flags; the flags are VARIANT_BOOL values.
struct IQclMmsSettings : IUnknown {
  virtual HRESULT GetAllowMms(LONG* value) = 0;
  virtual HRESULT SetAllowMms(LONG value) = 0;
  virtual HRESULT GetIncomingMms(LONG* value) = 0;
  virtual HRESULT SetIncomingMms(LONG value) = 0;
  virtual HRESULT GetAllowAdverts(SHORT* value) = 0;
  virtual HRESULT SetAllowAdverts(SHORT value) = 0;
  virtual HRESULT GetSaveSentMessages(SHORT* value) = 0;
  virtual HRESULT SetSaveSentMessages(SHORT value) = 0;
};
TSL_INTERFACE_ID(IQclMmsSettings, "{82729CC3-DBCA-452B-8615-301FE474433F}")

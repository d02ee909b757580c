// The GPRS service: numbered setting groups and the active group, each a group object.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

struct IQclGprsGroup;

// The adapter error of a group index past the last: the end of a walk, not a failure.
inline constexpr LONG QCL_ERROR_GPRS_NO_SUCH_GROUP = 8705;  // 0x2201

struct IQclGprsService : IUnknown {
  virtual HRESULT StoreGroup(LONG index, IQclGprsGroup* group) = 0;
  // A copy of group `index` (from 0); a number the phone does not have fails.
  virtual HRESULT GetGroup(LONG index, IQclGprsGroup** group) = 0;
  // The object's values become the active group's.
  virtual HRESULT SetActiveGroup(IQclGprsGroup* group) = 0;
  virtual HRESULT GetActiveGroup(IQclGprsGroup** group) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclGprsGroup : IUnknown {
  virtual HRESULT GetAccessPointName(BSTR* name) = 0;
  virtual HRESULT SetAccessPointName(const BSTR& name) = 0;
  virtual HRESULT GetSetName(BSTR* name) = 0;
  virtual HRESULT SetSetName(const BSTR& name) = 0;
  virtual HRESULT GetActiveSetValue(BYTE* value) = 0;
  virtual HRESULT SetActiveSetValue(BYTE value) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclGprsGroup, "{47C0E9B3-6D2A-4F81-B5E8-0A9D3C7F1E26}")

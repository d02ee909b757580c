// The tone service (shared by caller groups and profiles): the phone's list of ringing tones.
#pragma once

#include "platform/types.h"
#include "qcl/QclServices.h"

struct IQclToneList;
struct IQclTone;

struct IQclToneService : IUnknown {
  virtual HRESULT GetToneList(IQclToneList** list) = 0;  // a copy of the phone's list
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclToneList : IUnknown {
  virtual HRESULT GetToneCount(LONG* count) = 0;
  virtual HRESULT GetTone(LONG position, IQclTone** tone) = 0;  // position from 0, below the count
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclToneList, "{4858FF53-3483-43AF-AB35-1BE8315A5F6E}")

struct IQclTone : IUnknown {
  virtual HRESULT GetToneId(SHORT* id) = 0;  // the tone number
  // 0 for a tone that must not be used (not available on this phone), else not 0.
  virtual HRESULT GetToneFlag(SHORT* flag) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclTone, "{80DA55F4-556C-40EC-9146-135FEAD6B0F3}")

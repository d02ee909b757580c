// The profile service: the phone's user profiles by index, each handed out as a profile object
// with its caller-group mask object, and the first-generation models' legacy profile interface.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

// No profile at the index: the end of the legacy enumeration, which begins at index 0.
inline constexpr LONG QCL_ERROR_NO_SUCH_PROFILE = 7935;  // 0x1EFF

struct IQclProfile;
struct IQclCallerGroupMask;

struct IQclProfileService : IUnknown {
  // A copy of the profile at the index; changing it changes nothing on the phone until
  // WriteProfile stores it back at that index.
  virtual HRESULT ReadProfile(LONG index, IQclProfile** profile) = 0;
  virtual HRESULT WriteProfile(IQclProfile* profile) = 0;
};

// One profile. Tones and volumes are 16-bit numbers of the phone, the flags VARIANT_BOOL.
struct IQclProfile : IUnknown {
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT PutName(const BSTR& name) = 0;
  virtual HRESULT GetRingingOption(SHORT* option) = 0;
  virtual HRESULT PutRingingOption(SHORT option) = 0;
  virtual HRESULT GetRingingTone(SHORT* tone) = 0;
  virtual HRESULT PutRingingTone(SHORT tone) = 0;
  virtual HRESULT GetMessageAlertTone(SHORT* tone) = 0;
  virtual HRESULT PutMessageAlertTone(SHORT tone) = 0;
  virtual HRESULT GetRingingVolume(SHORT* volume) = 0;
  virtual HRESULT PutRingingVolume(SHORT volume) = 0;
  virtual HRESULT GetKeyToneVolume(SHORT* volume) = 0;
  virtual HRESULT PutKeyToneVolume(SHORT volume) = 0;
  virtual HRESULT GetVibra(VARIANT_BOOL* on) = 0;
  virtual HRESULT PutVibra(VARIANT_BOOL on) = 0;
  virtual HRESULT GetWarningTones(VARIANT_BOOL* on) = 0;
  virtual HRESULT PutWarningTones(VARIANT_BOOL on) = 0;
  // The profile's caller groups that ring; changing the mask object changes this profile.
  virtual HRESULT GetCallerGroupMask(IQclCallerGroupMask** mask) = 0;
};
TSL_INTERFACE_ID(IQclProfile, "{B0C7E1A2-6F3D-4C58-9A41-2E7D5B9C0F13}")

// One bit per caller group; 255 = all groups ring.
struct IQclCallerGroupMask : IUnknown {
  virtual HRESULT GetMask(SHORT* mask) = 0;
  virtual HRESULT PutMask(SHORT mask) = 0;
};
TSL_INTERFACE_ID(IQclCallerGroupMask, "{5D2A9F40-8B17-4E6C-B3D5-7C1E0A4F9B26}")

// The profiles of the first-generation models, obtained by QueryInterface on the phone
// service's legacy phone interface. Every call takes the profile's index first; a failed call
// leaves its number for GetAdapterError. The values are the phone's own codes.
struct IQclLegacyProfile : IUnknown {
  // The profile at the index and its name (meaningful when the length is at least 1);
  // QCL_ERROR_NO_SUCH_PROFILE past the last profile.
  virtual HRESULT EnumProfile(LONG index, LONG* nameLength, BSTR* name) = 0;
  virtual HRESULT SetName(LONG index, const BSTR& name) = 0;
  virtual HRESULT GetRingingOption(LONG index, SHORT* option) = 0;
  virtual HRESULT SetRingingOption(LONG index, SHORT option) = 0;
  virtual HRESULT GetRingingTone(LONG index, SHORT* tone) = 0;
  virtual HRESULT SetRingingTone(LONG index, SHORT tone) = 0;
  virtual HRESULT GetRingingVolume(LONG index, SHORT* volume) = 0;
  virtual HRESULT SetRingingVolume(LONG index, SHORT volume) = 0;
  virtual HRESULT GetMessageAlertTone(LONG index, SHORT* tone) = 0;
  virtual HRESULT SetMessageAlertTone(LONG index, SHORT tone) = 0;
  virtual HRESULT GetCallerGroupMask(LONG index, SHORT* mask) = 0;
  virtual HRESULT SetCallerGroupMask(LONG index, SHORT mask) = 0;
  virtual HRESULT GetKeyToneVolume(LONG index, SHORT* volume) = 0;
  virtual HRESULT GetWarningTones(LONG index, SHORT* on) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclLegacyProfile, "{E83F6B51-2C94-4A7D-8E06-B9D4C3A1F527}")

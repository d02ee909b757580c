// The settings service: phone settings by number, each handed out as a setting object, the
// flashlight flags, and the legacy models' settings through the phone service.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "qcl/QclServices.h"

// Setting numbers of the settings service.
inline constexpr LONG QCL_SETTING_WELCOME_TEXT = 0;
inline constexpr LONG QCL_SETTING_ANY_KEY_ANSWER = 2;
inline constexpr LONG QCL_SETTING_PHONEBOOK_VIEW = 3;

struct IQclSetting;

struct IQclSettingsService : IUnknown {
  // A copy of the setting with that number; changing it changes nothing on the phone until
  // SetSetting stores it under the same number.
  virtual HRESULT GetSetting(LONG id, IQclSetting** setting) = 0;
  virtual HRESULT SetSetting(LONG id, IQclSetting* setting) = 0;
  // The flashlight flags in the phone's positions: a VT_ARRAY | VT_BOOL of VARIANT_BOOL values.
  virtual HRESULT GetFlashlightSettings(VARIANT* settings) = 0;
  virtual HRESULT PutFlashlightSettings(const VARIANT& settings) = 0;
};

// One setting: a number (any-key answer, phonebook view) or a text (welcome text). The calls
// of the other kind are refused.
struct IQclSetting : IUnknown {
  virtual HRESULT GetValue(SHORT* value) = 0;
  virtual HRESULT SetValue(SHORT value) = 0;
  virtual HRESULT GetTextValue(BSTR* text) = 0;
  virtual HRESULT SetTextValue(const BSTR& text) = 0;
};
TSL_INTERFACE_ID(IQclSetting, "{46F87F94-F537-44E2-B25E-3180D71E8522}")

// The settings of the first-generation models, read-only; obtained by QueryInterface on the
// phone service (or its legacy phone interface). GetAdapterError is the phone service's.
struct IQclLegacySettings : IUnknown {
  virtual HRESULT GetAnyKeyAnswer(SHORT* value) = 0;
  virtual HRESULT GetWelcomeText(BSTR* text) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclLegacySettings, "{EDF3BEA4-2614-4E4E-B191-89F7F39B2FF5}")

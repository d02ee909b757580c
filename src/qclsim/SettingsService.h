// The settings service: the phone's settings by number and its flashlight flags, on current
// models.
#pragma once

#include "qcl/QclSettings.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CSettingsService final : public CSimObject<IQclSettingsService> {
 public:
  HRESULT GetSetting(LONG id, IQclSetting** setting) override;
  HRESULT SetSetting(LONG id, IQclSetting* setting) override;
  HRESULT GetFlashlightSettings(VARIANT* settings) override;
  HRESULT PutFlashlightSettings(const VARIANT& settings) override;
};

}  // namespace tsl::qclsim

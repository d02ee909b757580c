// A setting object: a copy of one setting that answers without a phone; SetSetting stores it.
#pragma once

#include "qcl/QclSettings.h"
#include "qclsim/SettingsSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CSetting final : public CSimObject<IQclSetting> {
 public:
  CSetting(LONG id, SettingValue value) : id_(id), value_(std::move(value)) {}

  HRESULT GetValue(SHORT* value) override;
  HRESULT SetValue(SHORT value) override;
  HRESULT GetTextValue(BSTR* text) override;
  HRESULT SetTextValue(const BSTR& text) override;

  // What SetSetting stores; read under the model lock.
  LONG Id() const { return id_; }
  const SettingValue& Value() const { return value_; }

 private:
  // Fails the call when the setting is not of the kind it asks for.
  bool IsKind(CCall& call, bool text);

  LONG id_;
  SettingValue value_;
};

}  // namespace tsl::qclsim

// The phone's settings by number, as the settings service and the legacy settings interface
// answer them: the welcome text, the any-key answer and the phonebook view; and the flashlight
// flags.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

// One setting's value: a text setting keeps its text, a number setting its number.
struct SettingValue {
  bool isText = false;
  SHORT number = 0;
  std::u16string text;
};

class CSettingsSection {
 public:
  static constexpr const char* kName = "settings";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  // The setting with that number; none for a number the phone does not have.
  std::optional<SettingValue> Get(LONG id) const;
  // Stores a value of the setting's own kind; false for an unknown number or the other kind.
  bool Set(LONG id, const SettingValue& value);

  std::u16string welcomeText;
  SHORT anyKeyAnswer = 0;
  SHORT phonebookView = 0;
  // Flashlight settings.
  // The flashlight flags as VARIANT_BOOL values, in the phone's positions; a phone without the
  // member has none.
  std::vector<VARIANT_BOOL> flashlight;
  void StoreFlashlight(std::vector<VARIANT_BOOL> flags);

 private:
  bool present_ = false;  // written back when the image had it or a setting was stored
  bool flashlightListed_ = false;  // the member is written back when the image had it
};

}  // namespace tsl::qclsim

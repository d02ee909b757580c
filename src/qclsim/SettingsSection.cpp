/*
 * Keeps the phone's settings as plain fields, loads and saves them as one object, and offers three
 * of them by number through Get and Set. The flashlight flags have no number and go through
 * StoreFlashlight. Two marks steer saving: one for the whole section, one for the flashlight
 * member.
 */
#include "qclsim/SettingsSection.h"

#include "platform/bstr.h"
#include "qcl/QclSettings.h"

namespace tsl::qclsim {

void CSettingsSection::Load(const CImageNode& node) {
  node.ExpectObject({"welcomeText", "anyKeyAnswer", "phonebookView", "flashlight"});
  present_ = true;
  if (node.Has("welcomeText")) welcomeText = Utf8ToUtf16(node.String("welcomeText"));
  // The bounds are those of a SHORT, so the cast loses nothing; a missing member reads as 0.
  anyKeyAnswer = static_cast<SHORT>(node.OptionalInteger("anyKeyAnswer", -32768, 32767).value_or(0));
  phonebookView = static_cast<SHORT>(node.OptionalInteger("phonebookView", -32768, 32767).value_or(0));
  if (node.Has("flashlight")) {
    const CImageNode flags = node.Child("flashlight");
    if (!flags.Value().is_array()) flags.FailHere("expected an array of booleans");
    for (const Json& flag : flags.Value()) {
      if (!flag.is_boolean()) flags.FailHere("expected an array of booleans");
      flashlight.push_back(flag.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Set for an empty array too, so that an empty list is written back while a missing member
    // stays missing.
    flashlightListed_ = true;
  }
}

void CSettingsSection::StoreFlashlight(std::vector<VARIANT_BOOL> flags) {
  flashlight = std::move(flags);
  // Both marks are needed: without the first SaveTo writes nothing, without the second it leaves
  // the flags out.
  present_ = flashlightListed_ = true;
}

void CSettingsSection::SaveTo(Json& image) const {
  if (!present_) return;
  image[kName] = {{"welcomeText", Utf16ToUtf8(welcomeText)},
                  {"anyKeyAnswer", anyKeyAnswer},
                  {"phonebookView", phonebookView}};
  // Must follow the assignment above, which replaces the whole object and would drop a member
  // added earlier.
  if (flashlightListed_) {
    Json flags = Json::array();
    for (const VARIANT_BOOL flag : flashlight) flags.push_back(flag != VARIANT_FALSE);
    image[kName]["flashlight"] = std::move(flags);
  }
}

std::optional<SettingValue> CSettingsSection::Get(LONG id) const {
  switch (id) {
    case QCL_SETTING_WELCOME_TEXT: return SettingValue{true, 0, welcomeText};
    case QCL_SETTING_ANY_KEY_ANSWER: return SettingValue{false, anyKeyAnswer, {}};
    case QCL_SETTING_PHONEBOOK_VIEW: return SettingValue{false, phonebookView, {}};
    default: return std::nullopt;
  }
}

bool CSettingsSection::Set(LONG id, const SettingValue& value) {
  const std::optional<SettingValue> current = Get(id);
  // Get settles which numbers exist and which kind each has, so nothing is stored for an unknown
  // number or the other kind.
  if (!current || current->isText != value.isText) return false;
  switch (id) {
    case QCL_SETTING_WELCOME_TEXT: welcomeText = value.text; break;
    case QCL_SETTING_ANY_KEY_ANSWER: anyKeyAnswer = value.number; break;
    // Only the phonebook view is left here, as Get has ruled out unknown numbers. A number added
    // to Get needs its own case, or its value would land in phonebookView.
    default: phonebookView = value.number; break;
  }
  present_ = true;
  return true;
}

}  // namespace tsl::qclsim

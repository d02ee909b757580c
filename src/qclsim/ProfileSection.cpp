/*
 * Reads the phone's profiles from an array node into a map keyed by index, and writes the map back
 * as an array. The section counts as present once it was loaded, stored to or marked changed;
 * until then SaveTo leaves the image alone, so an image without profiles stays without them. Find
 * hands out a pointer into the map, and whoever edits through it has to call Changed as well, or
 * the edit may not be saved.
 */
#include "qclsim/ProfileSection.h"

#include "platform/bstr.h"

namespace tsl::qclsim {

namespace {

// The bounds are SHORTs themselves, so a value within them survives the cast unchanged.
SHORT Number(const CImageNode& node, const char* key, ProfileRange range, SHORT fallback) {
  return static_cast<SHORT>(node.OptionalInteger(key, range.min, range.max).value_or(fallback));
}

VARIANT_BOOL Flag(const CImageNode& node, const char* key) {
  return node.OptionalBool(key).value_or(false) ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

void CProfileSection::Load(const CImageNode& node) {
  if (!node.Value().is_array()) node.FailHere("expected an array");
  // Set before the items are read, so an empty array counts too and is written back as an empty
  // array.
  present_ = true;
  for (std::size_t i = 0; i < node.Value().size(); ++i) {
    const CImageNode item = node.Item(i);
    item.ExpectObject({"index", "name", "ringingOption", "ringingTone", "messageAlertTone", "ringingVolume",
                       "keyToneVolume", "vibra", "warningTones", "callerGroupMask"});
    const LONG index = item.Integer("index", 0, 255);
    ProfileData profile;
    if (item.Has("name")) profile.name = Utf8ToUtf16(item.String("name"));
    profile.ringingOption = Number(item, "ringingOption", kRingingOptions, 0);
    profile.ringingTone = Number(item, "ringingTone", kTones, 0);
    profile.messageAlertTone = Number(item, "messageAlertTone", kTones, 0);
    profile.ringingVolume = Number(item, "ringingVolume", kVolumes, 0);
    profile.keyToneVolume = Number(item, "keyToneVolume", kVolumes, 0);
    profile.callerGroupMask = Number(item, "callerGroupMask", kMasks, 255);
    profile.vibra = Flag(item, "vibra");
    profile.warningTones = Flag(item, "warningTones");
    // emplace leaves an existing entry alone and reports false, so a repeated index is refused and
    // does not silently replace the earlier profile.
    if (!profiles_.emplace(index, std::move(profile)).second) item.Fail("index", "used twice");
  }
}

void CProfileSection::SaveTo(Json& image) const {
  if (!present_) return;
  Json list = Json::array();
  for (const auto& [index, p] : profiles_) {
    // VARIANT_TRUE is -1, so the flags are compared with VARIANT_FALSE to reach the image as JSON
    // booleans, not numbers.
    list.push_back({{"index", index},
                    {"name", Utf16ToUtf8(p.name)},
                    {"ringingOption", p.ringingOption},
                    {"ringingTone", p.ringingTone},
                    {"messageAlertTone", p.messageAlertTone},
                    {"ringingVolume", p.ringingVolume},
                    {"keyToneVolume", p.keyToneVolume},
                    {"vibra", p.vibra != VARIANT_FALSE},
                    {"warningTones", p.warningTones != VARIANT_FALSE},
                    {"callerGroupMask", p.callerGroupMask}});
  }
  image[kName] = std::move(list);
}

ProfileData* CProfileSection::Find(LONG index) {
  const auto found = profiles_.find(index);
  return found == profiles_.end() ? nullptr : &found->second;
}

void CProfileSection::Store(LONG index, const ProfileData& profile) {
  profiles_[index] = profile;
  present_ = true;
}

}  // namespace tsl::qclsim

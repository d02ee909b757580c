// The phone's user profiles by index, as the profile service (current models) and the phone
// service's legacy profile interface (first-generation models) answer them. The values are the
// phone's own codes; the simulator converts none of them.
#pragma once

#include <map>
#include <string>

#include "platform/types.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

struct ProfileData {
  std::u16string name;
  SHORT ringingOption = 0;
  SHORT ringingTone = 0;
  SHORT messageAlertTone = 0;
  SHORT ringingVolume = 0;
  SHORT keyToneVolume = 0;
  SHORT callerGroupMask = 255;  // one bit per caller group; 255: all ring
  VARIANT_BOOL vibra = VARIANT_FALSE;
  VARIANT_BOOL warningTones = VARIANT_FALSE;
};

// The numbers a profile takes: a getter never gives, and a setter never takes, anything else.
struct ProfileRange {
  SHORT min;
  SHORT max;
  bool Holds(LONG value) const { return value >= min && value <= max; }
};
inline constexpr ProfileRange kRingingOptions{0, 8};
inline constexpr ProfileRange kTones{0, 32767};
inline constexpr ProfileRange kVolumes{0, 5};
inline constexpr ProfileRange kMasks{0, 255};

class CProfileSection {
 public:
  static constexpr const char* kName = "profiles";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  // The profile at the index, or null.
  ProfileData* Find(LONG index);
  // The index past the last profile (0 when there is none).
  LONG End() const { return profiles_.empty() ? 0 : profiles_.rbegin()->first + 1; }
  void Store(LONG index, const ProfileData& profile);
  // Marks a change made in place through Find.
  void Changed() { present_ = true; }

 private:
  std::map<LONG, ProfileData> profiles_;  // by index; saved in index order
  bool present_ = false;
};

}  // namespace tsl::qclsim

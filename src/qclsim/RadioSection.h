// The FM radio of the phone image: the stored channels and the channel sets. A set is a slot
// of the phone with a fixed number of positions; clearing the radio empties every position
// and removes the channels, the sets themselves stay.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

struct RadioChannelData {
  SHORT index = 0;  // 0 .. 254, distinct
  std::u16string name;
  float frequency = 0;  // MHz
  bool stereo = false, rds = false;
};

struct RadioSetData {
  std::u16string name;
  std::vector<BYTE> positions;  // channel indexes; 255 marks an empty position
};

struct RadioData {
  std::vector<RadioChannelData> channels;  // in the phone's order
  std::vector<RadioSetData> sets;          // set numbers 0 .. size-1

  RadioChannelData* FindChannel(SHORT index);
  // The lowest index no channel has, or -1 when every one below 255 is taken.
  SHORT FreeIndex() const;
  void Clear();
};

class CRadioSection {
 public:
  static constexpr const char* kName = "radio";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;
  // A change made on a phone whose image had no such section: it is written from now on.
  void MarkPresent() { present_ = true; }

  RadioData data;

 private:
  bool present_ = false;
};

}  // namespace tsl::qclsim

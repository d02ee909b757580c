// The voice memos of the phone image, by their 16-bit identifiers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

struct VoiceMemoData {
  std::u16string title;
  DATE recordTime = 0;
  bool alarm = false;
  DATE alarmTime = 0;
  std::vector<BYTE> sound;  // the recording as the phone delivers it (a WAV file's bytes)
};

class CVoiceMemoSection {
 public:
  static constexpr const char* kName = "voiceMemos";
  static constexpr bool kRequired = false;
  static constexpr SHORT kLastId = 0x7FFF;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  // Stores a new memo under the lowest free identifier; 0 when every identifier is taken.
  SHORT Add(VoiceMemoData memo);
  bool Erase(SHORT id);

  std::map<SHORT, VoiceMemoData> memos;

 private:
  bool present_ = false;
  long firstFree_ = 1;  // every identifier below it is taken
};

}  // namespace tsl::qclsim

// The notepad of the phone image: notes at numbered locations; text notes (type 0) carry a
// text, notes of other types none.
#pragma once

#include <string>

#include "platform/types.h"
#include "qclsim/ImageNode.h"
#include "qclsim/LocationMap.h"

namespace tsl::qclsim {

struct NoteEntryData {
  LONG type = 0;
  std::u16string text;  // empty for notes of other types than 0
};

class CNotepadSection {
 public:
  static constexpr const char* kName = "notepad";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  CLocationMap<NoteEntryData> notes{30};

 private:
  bool present_ = false;
};

}  // namespace tsl::qclsim

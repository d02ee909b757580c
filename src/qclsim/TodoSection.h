// The to-do list of the phone image: entries of any type at numbered locations.
#pragma once

#include <string>

#include "platform/types.h"
#include "qclsim/ImageNode.h"
#include "qclsim/LocationMap.h"

namespace tsl::qclsim {

struct TodoEntryData {
  LONG type = 0;  // 0 a to-do; the phone keeps entries of other types in the same list
  LONG priority = 0;
  std::u16string text;
};

class CTodoSection {
 public:
  static constexpr const char* kName = "todo";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  CLocationMap<TodoEntryData> entries{50};

 private:
  bool present_ = false;
};

}  // namespace tsl::qclsim

// The phone's MMS settings: two numbers and two flags (kept as VARIANT_BOOL values).
#pragma once

#include "platform/types.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

struct MmsValues {
  LONG allowMms = 0;
  LONG incomingMms = 1;
  SHORT allowAdverts = VARIANT_FALSE;
  SHORT saveSentMessages = VARIANT_FALSE;
};

class CMmsSection {
 public:
  static constexpr const char* kName = "mms";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;
  void Store(const MmsValues& newValues);

  MmsValues values;  // without the section: the phone's factory values

 private:
  bool present_ = false;
};

}  // namespace tsl::qclsim

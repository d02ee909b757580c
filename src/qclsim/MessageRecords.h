// The records the phone image keeps for messages, apart from the objects that hand them out, so
// that the image's sections can hold them.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/variant.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

// A message as the phone keeps it. Values absent from the map read as empty text, 0, day 0 or
// an empty byte array.
struct MessageRecord {
  LONG type = 0;
  LONG status = 0;
  std::map<LONG, VARIANT> values;  // by getter slot, in the VARIANT type of the slot's width
};

// The image form: {"type": n, "status": n, "values": {"<slot>": value}}, each value in the
// JSON form of its width (text, integer, "YYYY-MM-DDTHH:MM:SS", array of bytes).
MessageRecord LoadMessageRecord(const CImageNode& node);
Json SaveMessageRecord(const MessageRecord& record);

struct LegacyMessageRecord {
  LONG validityFormat = 0;
  BYTE relativeValidity = 0;
  BYTE dataCoding = 0;
  std::u16string otherEndAddress;
  BYTE protocolId = 0;
  std::u16string scAddress;
  std::array<LONG, 7> scTimeStamp{};  // year as kept (two digits), month, day, hour, minute, second, zone
  LONG storageStatus = 0;
  LONG kind = 0;
  LONG dataFormat = 0;
  std::u16string text;
  std::vector<BYTE> userData;
  std::vector<BYTE> userDataHeader;
  BYTE messageReference = 0;
  LONG statusReportRequest = 0;
  LONG replyPath = 0;
  BYTE commandType = 0;
  BYTE commandMessageNumber = 0;
  LONG reportQualifier = 0;
  // The lengths the phone tells; they need not match the bytes it has (the byte getters fail
  // past those).
  LONG userDataLength = 0;
  LONG userDataHeaderLength = 0;
};

// The image form: an object of the fields above by their names; the lengths default to the
// byte arrays' sizes.
LegacyMessageRecord LoadLegacyMessageRecord(const CImageNode& node);
Json SaveLegacyMessageRecord(const LegacyMessageRecord& record);

}  // namespace tsl::qclsim

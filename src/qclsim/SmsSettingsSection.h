// The phone's SMS settings: the four general flags and the numbered GSM and TDMA parameter sets
// of current models (one set count for both kinds), and the reply flags and sets that the
// legacy message service of first-generation models reads. Values are kept raw; the flags as
// VARIANT_BOOL values.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

struct SmsGsmSet {
  std::u16string name;
  std::u16string destinationAddress;
  std::u16string serviceCenter;
  BYTE protocolId = 0;
  BYTE dataCoding = 0;
  BYTE validityPeriod = 0;
};

struct SmsTdmaSet {
  std::u16string name;
  LONG privacy = 0;
  LONG urgency = 0;
  LONG updateStatus = 0;
  BYTE ackRequest = 0;
};

struct SmsGeneralSettings {
  LONG cellInfo = VARIANT_FALSE;
  LONG replyPath = VARIANT_FALSE;
  LONG confirmationRequest = VARIANT_FALSE;
  LONG gprsAllowed = VARIANT_FALSE;
};

struct LegacySmsSet {
  std::u16string name;
  std::u16string serviceCenter;
  BYTE protocolId = 0;
  BYTE dataCoding = 0;
  BYTE validityPeriod = 0;
};

class CSmsSettingsSection {
 public:
  static constexpr const char* kName = "smsSettings";
  static constexpr bool kRequired = false;
  static constexpr LONG kMaxSets = 255;  // the set count is a byte

  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  LONG SetCount() const { return setCount_; }
  // The set at index 1 .. SetCount(); one the image did not list is empty.
  SmsGsmSet GsmSet(LONG index) const;
  SmsTdmaSet TdmaSet(LONG index) const;
  void StoreGeneral(const SmsGeneralSettings& values);
  void StoreGsmSet(LONG index, const SmsGsmSet& set);
  void StoreTdmaSet(LONG index, const SmsTdmaSet& set);

  SmsGeneralSettings general;
  LONG legacyConfirmationRequest = VARIANT_FALSE;
  LONG legacyReplyPath = VARIANT_FALSE;
  LONG legacySetCount = 0;  // what the legacy set count interface tells; at least the sets listed
  std::vector<LegacySmsSet> legacySets;

 private:
  bool flagsPresent_ = false;  // written back when the image had them or they were stored
  bool countGiven_ = false;
  bool legacyPresent_ = false;
  bool legacyCountGiven_ = false;
  LONG setCount_ = 0;
  std::vector<SmsGsmSet> gsmSets_;  // the listed sets, from index 1
  std::vector<SmsTdmaSet> tdmaSets_;
};

}  // namespace tsl::qclsim

/*
 * Moves the SMS settings between the phone's JSON image and memory, and gives and takes single
 * parameter sets by index. Load turns UTF-8 text into UTF-16 and booleans into VARIANT_BOOL
 * values, filling in defaults for absent keys; SaveTo does the reverse. The presence marks set by
 * Load, and by StoreGeneral for the flags, tell SaveTo which parts to write. Set indexes start at
 * 1, vector positions at 0, and a vector may be shorter than the set count.
 */
#include "qclsim/SmsSettingsSection.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/bstr.h"

namespace tsl::qclsim {

namespace {
constexpr long kMaxLong = 0x7FFFFFFF;
// Written as a subtraction because 2147483648 does not fit a 32-bit long and so could not be
// negated.
constexpr long kMinLong = -kMaxLong - 1;

// An absent key and a stored false both give VARIANT_FALSE, which is why Load records the presence
// of the flags separately.
LONG Flag(const CImageNode& node, std::string_view key) {
  return node.OptionalBool(key).value_or(false) ? VARIANT_TRUE : VARIANT_FALSE;
}
bool FlagValue(LONG flag) { return flag != VARIANT_FALSE; }
std::u16string Text(const CImageNode& node, std::string_view key) {
  return node.Has(key) ? Utf8ToUtf16(node.String(key)) : std::u16string();
}
// The read is given the range 0 to 255, so the cast loses nothing.
BYTE Byte(const CImageNode& node, std::string_view key) {
  return static_cast<BYTE>(node.OptionalInteger(key, 0, 255).value_or(0));
}

// The array under key, each element read by `load`; empty without the key.
template <class Set, class Load>
std::vector<Set> LoadList(const CImageNode& node, std::string_view key, Load load) {
  std::vector<Set> sets;
  if (!node.Has(key)) return sets;
  const CImageNode list = node.Child(key);
  if (!list.Value().is_array()) list.FailHere("expected an array of parameter sets");
  // List order gives the index: the element at position 0 becomes set 1.
  for (std::size_t i = 0; i < list.Value().size(); ++i) sets.push_back(load(list.Item(i)));
  return sets;
}

// The values follow the field order of SmsGsmSet. The first three are all strings, so swapping two
// would still compile and mix up the fields.
SmsGsmSet LoadGsmSet(const CImageNode& node) {
  node.ExpectObject({"name", "destinationAddress", "serviceCenter", "protocolId", "dataCoding", "validityPeriod"});
  return {Text(node, "name"),       Text(node, "destinationAddress"), Text(node, "serviceCenter"),
          Byte(node, "protocolId"), Byte(node, "dataCoding"),         Byte(node, "validityPeriod")};
}

SmsTdmaSet LoadTdmaSet(const CImageNode& node) {
  node.ExpectObject({"name", "privacy", "urgency", "updateStatus", "ackRequest"});
  const auto number = [&](std::string_view key) {
    return static_cast<LONG>(node.OptionalInteger(key, kMinLong, kMaxLong).value_or(0));
  };
  return {Text(node, "name"), number("privacy"), number("urgency"), number("updateStatus"), Byte(node, "ackRequest")};
}

LegacySmsSet LoadLegacySet(const CImageNode& node) {
  node.ExpectObject({"name", "serviceCenter", "protocolId", "dataCoding", "validityPeriod"});
  return {Text(node, "name"), Text(node, "serviceCenter"), Byte(node, "protocolId"), Byte(node, "dataCoding"),
          Byte(node, "validityPeriod")};
}

// The count the image gives, else the number of sets it lists; never below that number.
LONG CountOf(const CImageNode& node, std::size_t listed, long max, bool& given) {
  // Remembered so that SaveTo writes a count only where the image had one.
  given = node.Has("setCount");
  // With two sets listed, no setCount gives 2, a setCount of 5 gives 5 with sets 3 to 5 empty, and
  // a setCount of 1 is refused.
  const long count = node.OptionalInteger("setCount", 0, max).value_or(static_cast<long>(listed));
  if (static_cast<std::size_t>(count) < listed) node.Fail("setCount", "below the number of sets listed");
  return static_cast<LONG>(count);
}

// Puts a set at its index, growing the list when needed: storing index 4 in a list of two makes it
// four long, with set 3 empty and the new one at position 3. The index must be at least 1, which
// is not checked here.
template <class Set>
void Store(std::vector<Set>& sets, LONG index, const Set& set) {
  if (sets.size() < static_cast<std::size_t>(index)) sets.resize(static_cast<std::size_t>(index));
  sets[static_cast<std::size_t>(index - 1)] = set;
}

// Returns a copy, or an empty set for an index past the list, which the set count may allow.
template <class Set>
Set At(const std::vector<Set>& sets, LONG index) {
  return index >= 1 && static_cast<std::size_t>(index) <= sets.size() ? sets[static_cast<std::size_t>(index - 1)]
                                                                      : Set{};
}
}  // namespace

// Meant for a fresh section: the marks for the flags and the legacy part are raised here but not
// lowered.
void CSmsSettingsSection::Load(const CImageNode& node) {
  node.ExpectObject({"cellInfo", "replyPath", "confirmationRequest", "gprsAllowed", "setCount", "gsmSets", "tdmaSets",
                     "legacy"});
  // Each part is written back as the image had it: a TDMA phone has no general flags, a
  // first-generation phone only the legacy part.
  for (const std::string_view key : {"cellInfo", "replyPath", "confirmationRequest", "gprsAllowed"})
    flagsPresent_ = flagsPresent_ || node.Has(key);
  general = {Flag(node, "cellInfo"), Flag(node, "replyPath"), Flag(node, "confirmationRequest"),
             Flag(node, "gprsAllowed")};
  gsmSets_ = LoadList<SmsGsmSet>(node, "gsmSets", LoadGsmSet);
  tdmaSets_ = LoadList<SmsTdmaSet>(node, "tdmaSets", LoadTdmaSet);
  // One count serves both kinds, so the longer list decides: three GSM sets and one TDMA set give
  // 3, and TDMA sets 2 and 3 read as empty.
  setCount_ = CountOf(node, std::max(gsmSets_.size(), tdmaSets_.size()), kMaxSets, countGiven_);
  if (node.Has("legacy")) {
    const CImageNode legacy = node.Child("legacy");
    legacy.ExpectObject({"confirmationRequest", "replyPath", "setCount", "sets"});
    legacyPresent_ = true;
    legacyConfirmationRequest = Flag(legacy, "confirmationRequest");
    legacyReplyPath = Flag(legacy, "replyPath");
    legacySets = LoadList<LegacySmsSet>(legacy, "sets", LoadLegacySet);
    legacySetCount = CountOf(legacy, legacySets.size(), kMaxLong, legacyCountGiven_);
  }
}

void CSmsSettingsSection::SaveTo(Json& image) const {
  // With nothing to keep, no key is added to the image.
  if (!flagsPresent_ && !countGiven_ && gsmSets_.empty() && tdmaSets_.empty() && !legacyPresent_) return;
  Json out = Json::object();
  if (flagsPresent_) {
    out["cellInfo"] = FlagValue(general.cellInfo);
    out["replyPath"] = FlagValue(general.replyPath);
    out["confirmationRequest"] = FlagValue(general.confirmationRequest);
    out["gprsAllowed"] = FlagValue(general.gprsAllowed);
  }
  // A count that was not given can be left out, because the next Load derives it again from the
  // longer list.
  if (countGiven_) out["setCount"] = setCount_;
  if (!gsmSets_.empty()) {
    Json& list = out["gsmSets"] = Json::array();
    for (const SmsGsmSet& set : gsmSets_) {
      list.push_back({{"name", Utf16ToUtf8(set.name)},
                      {"destinationAddress", Utf16ToUtf8(set.destinationAddress)},
                      {"serviceCenter", Utf16ToUtf8(set.serviceCenter)},
                      {"protocolId", set.protocolId},
                      {"dataCoding", set.dataCoding},
                      {"validityPeriod", set.validityPeriod}});
    }
  }
  if (!tdmaSets_.empty()) {
    Json& list = out["tdmaSets"] = Json::array();
    for (const SmsTdmaSet& set : tdmaSets_) {
      list.push_back({{"name", Utf16ToUtf8(set.name)},
                      {"privacy", set.privacy},
                      {"urgency", set.urgency},
                      {"updateStatus", set.updateStatus},
                      {"ackRequest", set.ackRequest}});
    }
  }
  if (legacyPresent_) {
    Json legacy = {{"confirmationRequest", FlagValue(legacyConfirmationRequest)},
                   {"replyPath", FlagValue(legacyReplyPath)}};
    if (legacyCountGiven_) legacy["setCount"] = legacySetCount;
    // Written even when empty, unlike the GSM and TDMA lists above.
    Json& list = legacy["sets"] = Json::array();
    for (const LegacySmsSet& set : legacySets) {
      list.push_back({{"name", Utf16ToUtf8(set.name)},
                      {"serviceCenter", Utf16ToUtf8(set.serviceCenter)},
                      {"protocolId", set.protocolId},
                      {"dataCoding", set.dataCoding},
                      {"validityPeriod", set.validityPeriod}});
    }
    out["legacy"] = std::move(legacy);
  }
  image[kName] = std::move(out);
}

SmsGsmSet CSmsSettingsSection::GsmSet(LONG index) const { return At(gsmSets_, index); }

SmsTdmaSet CSmsSettingsSection::TdmaSet(LONG index) const { return At(tdmaSets_, index); }

// Without the mark, SaveTo would drop flags stored on a phone whose image had none.
void CSmsSettingsSection::StoreGeneral(const SmsGeneralSettings& values) {
  general = values;
  flagsPresent_ = true;
}

// Leaves the set count alone, so the caller must keep the index within 1 to SetCount(), as
// CheckSet in SmsSettings.cpp does. With a given count of 2, storing set 3 would save an image
// that CountOf refuses.
void CSmsSettingsSection::StoreGsmSet(LONG index, const SmsGsmSet& set) {
  Store(gsmSets_, index, set);
}

void CSmsSettingsSection::StoreTdmaSet(LONG index, const SmsTdmaSet& set) {
  Store(tdmaSets_, index, set);
}

}  // namespace tsl::qclsim

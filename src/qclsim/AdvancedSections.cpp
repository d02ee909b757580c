/*
 * Converts the WAP, GPRS and Bluetooth sections of the phone image between JSON and the values
 * kept in memory. Each section's Load reads its node through shared helpers that supply defaults
 * for absent keys and convert UTF-8 texts to UTF-16, and its SaveTo writes the values back under
 * the section's name. Load also sets a present flag, and without it SaveTo leaves the image
 * untouched, so a section that was never loaded is not added. Bearers additionally remember which
 * keys the image named, so that saving brings back the same ones. Two lookups on the loaded lists
 * find a bearer and an unused bookmark identifier.
 */
#include "qclsim/AdvancedSections.h"

#include <algorithm>
#include <set>

#include "platform/bstr.h"

namespace tsl::qclsim {

namespace {

constexpr long kMaxLong = 0x7FFFFFFF;
// Written as a subtraction because 2147483648 does not fit a 32-bit long, so it cannot simply be
// negated.
constexpr long kMinLong = -kMaxLong - 1;

// An absent key and an empty text both load as an empty string; code that must tell them apart has
// to record the key itself, as LoadBearers does.
std::u16string Text(const CImageNode& node, std::string_view key) {
  return node.Has(key) ? Utf8ToUtf16(node.String(key)) : std::u16string();
}
// The range passed is that of a 32-bit LONG, so the cast loses nothing even where long is wider.
LONG Number(const CImageNode& node, std::string_view key, LONG fallback) {
  return static_cast<LONG>(node.OptionalInteger(key, kMinLong, kMaxLong).value_or(fallback));
}
BYTE Byte(const CImageNode& node, std::string_view key) {
  return static_cast<BYTE>(node.OptionalInteger(key, 0, 255).value_or(0));
}
// Callers test Has first, so a missing list counts as empty while a value of another type is an
// error.
const CImageNode List(const CImageNode& node, std::string_view key) {
  const CImageNode list = node.Child(key);
  if (!list.Value().is_array()) list.FailHere("expected an array");
  return list;
}

// The bearer's text and number values by their image names, so that load and save agree.
struct BearerText {
  const char* key;
  std::u16string WapBearerData::*field;
};
struct BearerNumber {
  const char* key;
  LONG WapBearerData::*field;
};
constexpr BearerText kBearerTexts[] = {{"destAddress", &WapBearerData::destAddress},
                                       {"gatewayAddress", &WapBearerData::gatewayAddress},
                                       {"userName", &WapBearerData::userName},
                                       {"password", &WapBearerData::password}};
constexpr BearerNumber kBearerNumbers[] = {
    {"authType", &WapBearerData::authType},         {"dataCallType", &WapBearerData::dataCallType},
    {"analogCallSpeed", &WapBearerData::analogCallSpeed}, {"isdnCallSpeed", &WapBearerData::isdnCallSpeed},
    {"loginType", &WapBearerData::loginType},       {"postDialWindow", &WapBearerData::postDialWindow},
    {"contextOpenType", &WapBearerData::contextOpenType}, {"destAddressType", &WapBearerData::destAddressType}};

void LoadBearers(const CImageNode& group, WapGroupData& data) {
  const CImageNode list = List(group, "bearers");
  for (std::size_t i = 0; i < list.Value().size(); ++i) {
    const CImageNode item = list.Item(i);
    // Apart from session and type, these are the twelve keys of the two tables. A key accepted
    // here but missing from the tables would never reach entry.data, and SaveBearer would write it
    // as null.
    item.ExpectObject({"session", "type", "destAddress", "gatewayAddress", "userName", "password", "authType",
                       "dataCallType", "analogCallSpeed", "isdnCallSpeed", "loginType", "postDialWindow",
                       "contextOpenType", "destAddressType"});
    WapBearerEntry entry;
    entry.session = static_cast<LONG>(item.Integer("session", 0, 1));
    entry.type = static_cast<LONG>(item.Integer("type", 0, 5));
    // Session and type together identify a bearer; FindBearer returns the first match, so a second
    // one could never be reached.
    if (data.FindBearer(entry.session, entry.type)) item.FailHere("a second bearer of this session and type");
    for (const auto& t : kBearerTexts) entry.data.*t.field = Text(item, t.key);
    // The fallback is the value the new entry already holds, so an absent number keeps the default
    // from WapBearerData.
    for (const auto& n : kBearerNumbers) entry.data.*n.field = Number(item, n.key, entry.data.*n.field);
    // Remembers which values were named, even those equal to their default, for SaveBearer to
    // write again.
    for (const auto& [key, value] : item.Value().items())
      if (key != "session" && key != "type") entry.keys.push_back(key);
    data.bearers.push_back(std::move(entry));
  }
}

// The values the image named, in its order, then every other one that no longer has its default.
Json SaveBearer(const WapBearerEntry& entry) {
  const WapBearerData defaults;
  auto named = [&](const char* key) { return std::find(entry.keys.begin(), entry.keys.end(), key) != entry.keys.end(); };
  Json values = Json::object();
  // A value is kept if it was named or has changed. For example, with loginType and userName named
  // and destAddress changed since, values receives destAddress, userName and loginType.
  for (const auto& t : kBearerTexts)
    if (named(t.key) || entry.data.*t.field != defaults.*t.field) values[t.key] = Utf16ToUtf8(entry.data.*t.field);
  for (const auto& n : kBearerNumbers)
    if (named(n.key) || entry.data.*n.field != defaults.*n.field) values[n.key] = entry.data.*n.field;
  Json item = {{"session", entry.session}, {"type", entry.type}};
  // Named keys go first, in the order recorded; in the example above loginType and userName follow
  // session and type, and the next loop adds only destAddress.
  for (const std::string& key : entry.keys) item[key] = values[key];
  for (const auto& [key, value] : values.items())
    if (!item.contains(key)) item[key] = value;
  return item;
}

// The result is filled by position, and the first two members are both texts, so swapping them
// would still compile but exchange the names.
GprsGroupData LoadGprsGroup(const CImageNode& node) {
  node.ExpectObject({"accessPointName", "setName", "activeSetValue"});
  return {Text(node, "accessPointName"), Text(node, "setName"), Byte(node, "activeSetValue")};
}

Json SaveGprsGroup(const GprsGroupData& group) {
  return {{"accessPointName", Utf16ToUtf8(group.accessPointName)},
          {"setName", Utf16ToUtf8(group.setName)},
          {"activeSetValue", group.activeSetValue}};
}

}  // namespace

void CWapSection::Load(const CImageNode& node) {
  node.ExpectObject({"activeGroup", "groups", "bookmarks"});
  // Set even for an empty section, which is therefore saved again. Groups and bookmarks are
  // appended below, so Load expects both lists to be empty.
  present_ = true;
  activeGroup = Byte(node, "activeGroup");
  if (node.Has("groups")) {
    const CImageNode list = List(node, "groups");
    // 256 groups take the numbers 0 to 255, the full range of a BYTE.
    if (list.Value().size() > 256) list.FailHere("at most 256 groups: group numbers are 8-bit");
    for (std::size_t i = 0; i < list.Value().size(); ++i) {
      const CImageNode item = list.Item(i);
      item.ExpectObject({"name", "homepage", "sessionSecurity", "sessionType", "bearerType", "activeClBearer",
                         "activeCoBearer", "status", "bearers"});
      WapGroupData group;
      group.name = Text(item, "name");
      group.homepage = Text(item, "homepage");
      group.sessionSecurity = Number(item, "sessionSecurity", 0);
      group.sessionType = Number(item, "sessionType", 0);
      group.bearerType = Number(item, "bearerType", 0);
      group.activeClBearer = Byte(item, "activeClBearer");
      group.activeCoBearer = Byte(item, "activeCoBearer");
      group.status = Number(item, "status", 0);
      if (item.Has("bearers")) LoadBearers(item, group);
      groups.push_back(std::move(group));
    }
  }
  if (node.Has("bookmarks")) {
    const CImageNode list = List(node, "bookmarks");
    std::set<SHORT> ids;
    for (std::size_t i = 0; i < list.Value().size(); ++i) {
      const CImageNode item = list.Item(i);
      item.ExpectObject({"id", "title", "url", "status"});
      WapBookmarkData bookmark{static_cast<SHORT>(item.Integer("id", 0, 32767)), Text(item, "title"),
                               Text(item, "url"), Number(item, "status", 0)};
      // DeleteBookmark takes only an identifier, so duplicates would make its target ambiguous.
      if (!ids.insert(bookmark.id).second) item.Fail("id", "a second bookmark with this identifier");
      bookmarks.push_back(std::move(bookmark));
    }
  }
}

// Unlike bearer values, group and bookmark values are all written, including defaults the image
// had left out; absent lists come back as empty arrays.
void CWapSection::SaveTo(Json& image) const {
  if (!present_) return;
  Json list = Json::array();
  for (const WapGroupData& group : groups) {
    Json bearers = Json::array();
    for (const WapBearerEntry& bearer : group.bearers) bearers.push_back(SaveBearer(bearer));
    list.push_back({{"name", Utf16ToUtf8(group.name)},
                    {"homepage", Utf16ToUtf8(group.homepage)},
                    {"sessionSecurity", group.sessionSecurity},
                    {"sessionType", group.sessionType},
                    {"bearerType", group.bearerType},
                    {"activeClBearer", group.activeClBearer},
                    {"activeCoBearer", group.activeCoBearer},
                    {"status", group.status},
                    {"bearers", std::move(bearers)}});
  }
  Json marks = Json::array();
  for (const WapBookmarkData& b : bookmarks)
    marks.push_back({{"id", b.id}, {"title", Utf16ToUtf8(b.title)}, {"url", Utf16ToUtf8(b.url)}, {"status", b.status}});
  image[kName] = {{"activeGroup", activeGroup}, {"groups", std::move(list)}, {"bookmarks", std::move(marks)}};
}

// The pointer leads to the stored entry itself, so changes through it change the group; null means
// the group has no such bearer.
WapBearerEntry* WapGroupData::FindBearer(LONG session, LONG type) {
  for (WapBearerEntry& entry : bearers)
    if (entry.session == session && entry.type == type) return &entry;
  return nullptr;
}

// Gives the lowest unused identifier from 1 up: with 1, 2 and 4 taken it returns 3. An image may
// use 0, but it is never handed out here.
std::optional<SHORT> CWapSection::FreeBookmarkId() const {
  std::set<SHORT> taken;
  for (const WapBookmarkData& b : bookmarks) taken.insert(b.id);
  // After 32767 the increment wraps to a negative SHORT, which ends the loop, so nullopt means all
  // 32767 positive identifiers are taken.
  for (SHORT id = 1; id > 0; ++id)
    if (!taken.count(id)) return id;
  return std::nullopt;
}

void CGprsSection::Load(const CImageNode& node) {
  node.ExpectObject({"active", "groups"});
  present_ = true;
  // Without this key the active group keeps its initial values, yet SaveTo still writes it in
  // full.
  if (node.Has("active")) active = LoadGprsGroup(node.Child("active"));
  if (node.Has("groups")) {
    const CImageNode list = List(node, "groups");
    for (std::size_t i = 0; i < list.Value().size(); ++i) groups.push_back(LoadGprsGroup(list.Item(i)));
  }
}

void CGprsSection::SaveTo(Json& image) const {
  if (!present_) return;
  Json list = Json::array();
  for (const GprsGroupData& group : groups) list.push_back(SaveGprsGroup(group));
  image[kName] = {{"active", SaveGprsGroup(active)}, {"groups", std::move(list)}};
}

void CBluetoothSection::Load(const CImageNode& node) {
  node.ExpectObject({"active", "visibility", "deviceName", "hasDeviceName"});
  present_ = true;
  settings.active = node.OptionalBool("active").value_or(false);
  settings.visibility = Number(node, "visibility", 0);
  settings.deviceName = Text(node, "deviceName");
  // Absent means true, so SaveTo writes the key only when it is false; an explicit true in the
  // image is dropped on saving without changing the meaning.
  hasDeviceName = node.OptionalBool("hasDeviceName").value_or(true);
}

void CBluetoothSection::SaveTo(Json& image) const {
  if (!present_) return;
  Json section = {{"active", settings.active}, {"visibility", settings.visibility},
                  {"deviceName", Utf16ToUtf8(settings.deviceName)}};
  if (!hasDeviceName) section["hasDeviceName"] = false;
  image[kName] = std::move(section);
}

}  // namespace tsl::qclsim

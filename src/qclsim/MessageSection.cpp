/*
 * Loads the phone image's messages section, writes it back, and manages the folder table that
 * message operations work on. Load takes the folders first, then adds the fixed ones the image
 * left out, and only then compares SIM use with the capacity, since that count runs over all
 * folders. Where the image has no such section the table starts empty, and the first call of
 * Folder or AddFolder fills in the fixed folders.
 */
#include "qclsim/MessageSection.h"

#include <array>
#include <string_view>

namespace tsl::qclsim {

namespace {

constexpr std::array<std::string_view, 5> kFixedNames = {"Unread", "Inbox", "Outbox", "Archive", "Templates"};
constexpr std::array<std::pair<LONG, std::string_view>, 2> kMemoryKeys = {{{2, "phone"}, {1, "sim"}}};
// Indexed by the legacy memory flag, where sim is 0 and phone 1, unlike the memory numbers above,
// where sim is 1 and phone 2.
constexpr std::array<std::string_view, 2> kLegacyKeys = {"sim", "phone"};

MessageMemory LoadMemory(const CImageNode& list) {
  if (!list.Value().is_array()) list.FailHere("expected an array of messages");
  MessageMemory memory;
  for (std::size_t i = 0; i < list.Value().size(); ++i) {
    const CImageNode item = list.Item(i);
    item.ExpectObject({"location", "title", "message"});
    const auto location = static_cast<LONG>(item.Integer("location", 1, 0xFFFF));
    StoredMessage stored{LoadMessageRecord(item.Child("message")), std::nullopt};
    if (item.Has("title")) stored.title = Utf8ToUtf16(item.String("title"));
    // emplace does not replace an existing key, which is how a second message at the same location
    // is noticed.
    if (!memory.emplace(location, std::move(stored)).second) item.Fail("location", "used twice in this memory");
  }
  return memory;
}

// Each message is small enough to build as a tree; the memory is not.
void WriteMemory(CImageWriter& out, const MessageMemory& memory) {
  out.BeginArray();
  for (const auto& [location, stored] : memory) {
    out.BeginObject();
    out.Key("location");
    out.Value(static_cast<long long>(location));
    out.Key("message");
    out.Tree(SaveMessageRecord(stored.record));
    // A title that is present but empty is still written, so that it loads as a title and not as
    // none.
    if (stored.title) {
      out.Key("title");
      out.Value(Utf16ToUtf8(*stored.title));
    }
    out.EndObject();
  }
  out.EndArray();
}

}  // namespace

// try_emplace leaves existing folders alone: if the image defines only folder 2, that one keeps
// its name and messages while 1, 3, 4 and 5 are added empty.
void CMessageSection::AddFixedFolders() {
  for (LONG number = 1; number <= 5; ++number) {
    folders.try_emplace(number, MessageFolder{Utf8ToUtf16(std::string(kFixedNames[number - 1])), {}});
  }
}

// Expects a section not yet filled: folders and legacy messages are added to what is there, and a
// folder number already present counts as a duplicate.
void CMessageSection::Load(const CImageNode& node) {
  node.ExpectObject({"simCapacity", "folders", "legacy"});
  present_ = true;
  simCapacity_ = static_cast<LONG>(node.OptionalInteger("simCapacity", 0, 0xFFFF).value_or(simCapacity_));
  if (node.Has("folders")) {
    const CImageNode list = node.Child("folders");
    if (!list.Value().is_array()) list.FailHere("expected an array of folders");
    for (std::size_t i = 0; i < list.Value().size(); ++i) {
      const CImageNode item = list.Item(i);
      item.ExpectObject({"number", "name", "sim", "phone"});
      const auto number = static_cast<LONG>(item.Integer("number", 1, kLastFolder));
      MessageFolder folder{Utf8ToUtf16(item.String("name")), {}};
      for (const auto& [memory, key] : kMemoryKeys) {
        if (item.Has(key)) folder.memories[memory] = LoadMemory(item.Child(key));
      }
      if (!folders.emplace(number, std::move(folder)).second) item.Fail("number", "used by another folder");
    }
  }
  AddFixedFolders();
  // A full SIM is accepted: with a capacity of 30, 30 messages load and 31 fail.
  if (SimUsed() > simCapacity_) node.Fail("simCapacity", "below the number of SIM messages");
  if (node.Has("legacy")) {
    const CImageNode legacyNode = node.Child("legacy");
    legacyNode.ExpectObject({"sim", "phone"});
    for (std::size_t flag = 0; flag < 2; ++flag) {
      if (!legacyNode.Has(kLegacyKeys[flag])) continue;
      const CImageNode list = legacyNode.Child(kLegacyKeys[flag]);
      if (!list.Value().is_array()) list.FailHere("expected an array of legacy messages or nulls");
      for (std::size_t i = 0; i < list.Value().size(); ++i) {
        if (list.Value()[i].is_null()) {
          // Nulls keep their place because a legacy message is known by its index: in [a, null,
          // b], b must stay at index 2.
          legacy[flag].emplace_back(std::nullopt);
        } else {
          legacy[flag].emplace_back(LoadLegacyMessageRecord(list.Item(i)));
        }
      }
    }
  }
}

void CMessageSection::WriteTo(CImageWriter& out) const {
  // Fixed folders without messages do not count as content, so looking up a folder on a phone
  // whose image had no messages section does not add one to the saved image. An own folder counts
  // even when empty.
  bool empty = true;
  for (const auto& [number, folder] : folders) {
    for (const auto& [memory, messages] : folder.memories) empty = empty && messages.empty();
    empty = empty && number <= 5;
  }
  if (!present_ && empty && legacy[0].empty() && legacy[1].empty()) return;
  out.Key(kName);
  out.BeginObject();
  out.Key("simCapacity");
  out.Value(static_cast<long long>(simCapacity_));
  out.Key("folders");
  out.BeginArray();
  for (const auto& [number, folder] : folders) {
    out.BeginObject();
    out.Key("number");
    out.Value(static_cast<long long>(number));
    out.Key("name");
    out.Value(Utf16ToUtf8(folder.name));
    for (const auto& [memory, key] : kMemoryKeys) {
      // A memory can be in the map without messages, since looking one up through operator[]
      // creates it; such a memory is left out of the image.
      if (const auto it = folder.memories.find(memory); it != folder.memories.end() && !it->second.empty()) {
        out.Key(key);
        WriteMemory(out, it->second);
      }
    }
    out.EndObject();
  }
  out.EndArray();
  if (!legacy[0].empty() || !legacy[1].empty()) {
    Json legacyOut = Json::object();
    for (std::size_t flag = 0; flag < 2; ++flag) {
      Json messages = Json::array();
      for (const auto& message : legacy[flag]) {
        messages.push_back(message ? SaveLegacyMessageRecord(*message) : Json());
      }
      legacyOut[kLegacyKeys[flag]] = std::move(messages);
    }
    out.Key("legacy");
    out.Tree(legacyOut);
  }
  out.EndObject();
}

// The pointer leads into the map and stays valid while other folders are added or deleted, until
// this folder itself is deleted.
MessageFolder* CMessageSection::Folder(LONG number) {
  if (folders.empty()) AddFixedFolders();
  const auto it = folders.find(number);
  return it == folders.end() ? nullptr : &it->second;
}

LONG CMessageSection::AddFolder(std::u16string name) {
  if (folders.empty()) AddFixedFolders();
  // Numbers are kept in order, so the first gap from 6 on is found in one pass.
  LONG number = kFirstOwnFolder;
  for (auto it = folders.lower_bound(number); it != folders.end() && it->first == number; ++it) ++number;
  // With 6 to 255 all taken the walk ends at 256, and 0 tells the caller that no folder was made.
  if (number > kLastFolder) return 0;
  folders.emplace(number, MessageFolder{std::move(name), {}});
  return number;
}

// Gives false both for a fixed folder and for a number not in use; a caller that must tell them
// apart looks the folder up first. The folder's messages go with it.
bool CMessageSection::DeleteFolder(LONG number) {
  if (number < kFirstOwnFolder) return false;
  return folders.erase(number) == 1;
}

LONG CMessageSection::SimUsed() const {
  LONG used = 0;
  for (const auto& [number, folder] : folders) {
    if (const auto it = folder.memories.find(1); it != folder.memories.end()) used += static_cast<LONG>(it->second.size());
  }
  return used;
}

}  // namespace tsl::qclsim

#include "qclsim/PhonebookSection.h"

#include <algorithm>
#include <utility>

#include "platform/bstr.h"
#include "qcl/QclPhonebook.h"

namespace tsl::qclsim {

namespace {

constexpr long kMaxLong = 0x7FFFFFFF;
constexpr long kMinLong = -kMaxLong - 1;

// Icon geometry of a blank icon.
constexpr BYTE kBlankWidth = 72;
constexpr BYTE kBlankHeight = 14;

CallerGroupData LoadGroup(const CImageNode& node) {
  node.ExpectObject({"name", "ringingTone", "iconActive", "vibra", "icon"});
  CallerGroupData group;
  group.name = Utf8ToUtf16(node.String("name"));
  group.ringingTone = node.OptionalInteger("ringingTone", -32768, 32767).value_or(0);
  group.iconActive = node.OptionalBool("iconActive").value_or(false);
  group.vibra = node.OptionalInteger("vibra", kMinLong, kMaxLong).value_or(0);
  if (node.Has("icon")) {
    const CImageNode icon = node.Child("icon");
    icon.ExpectObject({"format", "bytes"});
    const CImageNode format = icon.Child("format");
    if (!format.Value().is_array() || format.Value().size() != 4) format.FailHere("expected four integers");
    for (std::size_t i = 0; i < 4; ++i) {
      const Json& n = format.Value()[i];
      if (!n.is_number_integer() || n.get<long long>() < kMinLong || n.get<long long>() > kMaxLong) {
        format.Item(i).FailHere("expected a 32-bit integer");
      }
      group.icon.format[i] = static_cast<LONG>(n.get<long long>());
    }
    group.icon.bytes = icon.HexBytes("bytes");
  }
  return group;
}

Json SaveGroup(const CallerGroupData& group) {
  return {{"name", Utf16ToUtf8(group.name)},
          {"ringingTone", group.ringingTone},
          {"iconActive", group.iconActive},
          {"vibra", group.vibra},
          {"icon", {{"format", group.icon.format}, {"bytes", HexText(group.icon.bytes)}}}};
}

}  // namespace

bool CContactMemory::NameFits(const ContactEntry& entry) const {
  for (const ContactField& field : entry) {
    if (field.type == QCL_FIELD_NAME && field.text.size() > static_cast<std::size_t>(nameLength_)) return false;
  }
  return true;
}

const ContactEntry* CContactMemory::At(LONG location) const {
  const auto it = entries_.find(location);
  return it == entries_.end() ? nullptr : &it->second;
}

LONG CContactMemory::FirstFrom(LONG location) const {
  const auto it = entries_.lower_bound(location);
  return it == entries_.end() ? 0 : it->first;
}

LONG CContactMemory::Store(ContactEntry entry) {
  // The locations from firstFree_ on that hold entries are walked once and then stay behind
  // it, so filling a memory costs one pass however it was emptied.
  LONG location = firstFree_;
  for (auto it = entries_.lower_bound(location); it != entries_.end() && it->first == location; ++it) ++location;
  entries_.emplace(location, std::move(entry));
  firstFree_ = location + 1;
  return location;
}

bool CContactMemory::Erase(LONG location) {
  if (entries_.erase(location) == 0) return false;
  if (location < firstFree_) firstFree_ = location;
  return true;
}

void CContactMemory::Clear() {
  entries_.clear();
  firstFree_ = 1;
}

CContactMemory::ImageContact CContactMemory::ReadContact(const CImageNode& contact) {
  contact.ExpectObject({"location", "fields"});
  ImageContact read;
  if (contact.Has("location")) read.location = contact.Integer("location", 1, kMaxLong);
  read.fields = LoadFields(contact.Child("fields"));
  return read;
}

void CContactMemory::TakeContact(const CImageNode& contact) { taken_.push_back(ReadContact(contact)); }

bool CContactMemory::DecodeContact(CImageScanner& in) {
  if (!in.Take('{')) return false;
  ImageContact read;
  bool fields = false;
  if (!in.Take('}')) {
    do {
      std::string_view key;
      if (!in.Key(key)) return false;
      if (key == "location" && !read.location) {
        long long location = 0;
        if (!in.Integer(location) || location < 1 || location > kMaxLong) return false;
        read.location = location;
      } else if (key == "fields" && !fields) {
        if (!DecodeFields(in, scratch_, read.fields)) return false;
        fields = true;
      } else {
        return false;
      }
    } while (in.Take(','));
    if (!in.Take('}')) return false;
  }
  if (!fields) return false;
  taken_.push_back(std::move(read));
  return true;
}

void CContactMemory::Load(const CImageNode& node) {
  std::vector<ImageContact> taken = std::exchange(taken_, {});
  node.ExpectObject({"capacity", "nameLength", "contacts"});
  capacity_ = node.OptionalInteger("capacity", 0, kMaxLong).value_or(capacity_);
  nameLength_ = node.OptionalInteger("nameLength", 1, kMaxLong).value_or(nameLength_);
  Clear();
  if (!node.Has("contacts")) return;
  const CImageNode contacts = node.Child("contacts");
  if (!contacts.Value().is_array()) contacts.FailHere("expected an array");
  // Without a capture at the parse the tree holds the contacts itself.
  for (std::size_t i = 0; i < contacts.Value().size(); ++i) taken.push_back(ReadContact(contacts.Item(i)));
  // Contacts without a location take the one after the previous contact's, which may lie
  // past the largest location (hence the wider type).
  long long next = 1;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const long long location = taken[i].location.value_or(next);
    auto fail = [&](const std::string& problem) {
      throw CImageError(contacts.Path() + "[" + std::to_string(i) + "].location",
                        "location " + std::to_string(location) + problem);
    };
    if (location > capacity_) fail(" is beyond the capacity " + std::to_string(capacity_));
    // Images list their contacts in location order, where the hint makes each insertion cheap.
    const std::size_t before = entries_.size();
    entries_.emplace_hint(entries_.end(), static_cast<LONG>(location), std::move(taken[i].fields));
    if (entries_.size() == before) fail(" is used twice");
    next = location + 1;
  }
  while (entries_.contains(firstFree_)) ++firstFree_;
}

void CContactMemory::WriteTo(CImageWriter& out) const {
  out.BeginObject();
  out.Key("capacity");
  out.Value(static_cast<long long>(capacity_));
  out.Key("nameLength");
  out.Value(static_cast<long long>(nameLength_));
  out.Key("contacts");
  out.BeginArray();
  for (const auto& [location, entry] : entries_) {
    out.BeginObject();
    out.Key("location");
    out.Value(static_cast<long long>(location));
    out.Key("fields");
    WriteFields(out, entry);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

void CallerGroupData::Reset() {
  name.clear();
  ringingTone = 0;
  iconActive = false;
  vibra = 0;
  const std::size_t size = std::max<std::size_t>(icon.bytes.size(), 4);
  icon.bytes.assign(size, 0);
  icon.bytes[1] = kBlankWidth;
  icon.bytes[2] = kBlankHeight;
  icon.bytes[3] = 1;
  icon.format = {static_cast<LONG>(size), 0, kBlankWidth, kBlankHeight};
}

void CPhonebookSection::Capture(CImageParser& parser) {
  for (const auto& list : {std::pair{"phone", &phone}, {"sim", &sim}, {"voiceMailbox", &voiceMailbox}}) {
    CContactMemory* memory = list.second;
    parser.Capture(
        std::string(kName) + "." + list.first + ".contacts",
        [memory](const CImageNode& contact) { memory->TakeContact(contact); },
        [memory](CImageScanner& in) { return memory->DecodeContact(in); }, [memory] { memory->DropTaken(); });
  }
}

void CPhonebookSection::Load(const CImageNode& node) {
  node.ExpectObject({"phone", "sim", "callerGroups", "voiceMailbox", "callRegisters"});
  present_ = true;
  if (node.Has("phone")) phone.Load(node.Child("phone"));
  if (node.Has("sim")) sim.Load(node.Child("sim"));
  if (node.Has("voiceMailbox")) voiceMailbox.Load(node.Child("voiceMailbox"));
  if (node.Has("callRegisters")) {
    const CImageNode registers = node.Child("callRegisters");
    registers.ExpectObject({"dialled", "missed", "received"});
    if (registers.Has("dialled")) dialled.Load(registers.Child("dialled"));
    if (registers.Has("missed")) missed.Load(registers.Child("missed"));
    if (registers.Has("received")) received.Load(registers.Child("received"));
  }
  if (node.Has("callerGroups")) {
    const CImageNode list = node.Child("callerGroups");
    if (!list.Value().is_array()) list.FailHere("expected an array");
    for (std::size_t i = 0; i < list.Value().size(); ++i) groups.push_back(LoadGroup(list.Item(i)));
  }
}

void CPhonebookSection::WriteTo(CImageWriter& out) const {
  if (!present_ && phone.Used() == 0 && sim.Used() == 0 && groups.empty()) return;
  out.Key(kName);
  out.BeginObject();
  out.Key("phone");
  phone.WriteTo(out);
  out.Key("sim");
  sim.WriteTo(out);
  if (!groups.empty()) {
    out.Key("callerGroups");
    out.BeginArray();
    for (const CallerGroupData& group : groups) out.Tree(SaveGroup(group));
    out.EndArray();
  }
  // The voice mailbox and the call registers appear once the phone holds something there.
  if (voiceMailbox.Used() != 0) {
    out.Key("voiceMailbox");
    voiceMailbox.WriteTo(out);
  }
  if (!dialled.Empty() || !missed.Empty() || !received.Empty()) {
    out.Key("callRegisters");
    out.BeginObject();
    out.Key("dialled");
    dialled.WriteTo(out);
    out.Key("missed");
    missed.WriteTo(out);
    out.Key("received");
    received.WriteTo(out);
    out.EndObject();
  }
  out.EndObject();
}

CEntryStore* CPhonebookSection::Memory(LONG memory, LONG storage) {
  if (memory == QCL_PB_SIM_MEMORY && storage == QCL_PB_SIM_STORAGE) return &sim;
  if (memory != QCL_PB_PHONE_MEMORY) return nullptr;
  switch (storage) {
    case QCL_PB_PHONE_STORAGE: return &phone;
    case QCL_PB_VOICE_MAILBOX_STORAGE: return &voiceMailbox;
    case QCL_PB_DIALLED_STORAGE: return &dialled;
    case QCL_PB_MISSED_STORAGE: return &missed;
    case QCL_PB_RECEIVED_STORAGE: return &received;
    default: return nullptr;
  }
}

CEntryStore* CPhonebookSection::LegacyMemory(LONG memory) {
  switch (memory) {
    case QCL_PB_LEGACY_PHONE: return &phone;
    case QCL_PB_LEGACY_SIM: return &sim;
    case QCL_PB_LEGACY_VOICE_MAILBOX: return &voiceMailbox;
    case QCL_PB_LEGACY_DIALLED: return &dialled;
    case QCL_PB_LEGACY_MISSED: return &missed;
    case QCL_PB_LEGACY_RECEIVED: return &received;
    default: return nullptr;
  }
}

void CPhonebookSection::Clear() {
  phone.Clear();
  for (CallerGroupData& group : groups) group.Reset();
}

}  // namespace tsl::qclsim

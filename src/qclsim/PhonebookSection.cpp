/*
 * Holds the phonebook of the simulated phone: contact memories, call registers and caller groups,
 * with their loading, editing and saving. A CContactMemory keeps its contacts in slots_, sorted by
 * location, and puts those that fall between existing slots in inserted_; both point into one
 * shared field list. Erasing marks a slot dead and counts the waste until CompactIfSparse rebuilds
 * the lists. For loading, Capture is set up before the parse, contacts gather in taken_ and
 * takenFields_, and Load then assigns and checks their locations.
 */
#include "qclsim/PhonebookSection.h"

#include <algorithm>
#include <utility>

#include "platform/bstr.h"
#include "qcl/QclPhonebook.h"

namespace tsl::qclsim {

namespace {

// These bound a 32-bit LONG, from -2147483648 to 2147483647, whatever the width of long on the
// platform.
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
      // The type is tested before get, and the range is compared as long long, so that the
      // narrowing cast below cannot change the number.
      if (!n.is_number_integer() || n.get<long long>() < kMinLong || n.get<long long>() > kMaxLong) {
        format.Item(i).FailHere("expected a 32-bit integer");
      }
      group.icon.format[i] = static_cast<LONG>(n.get<long long>());
    }
    group.icon.bytes = icon.HexBytes("bytes");
  }
  return group;
}

// Writes out all the keys, so values that were defaulted on loading are stated in the saved image.
Json SaveGroup(const CallerGroupData& group) {
  return {{"name", Utf16ToUtf8(group.name)},
          {"ringingTone", group.ringingTone},
          {"iconActive", group.iconActive},
          {"vibra", group.vibra},
          {"icon", {{"format", group.icon.format}, {"bytes", HexText(group.icon.bytes)}}}};
}

}  // namespace

// A name of exactly nameLength_ units fits. Other kinds of field are not measured, and an entry
// without a name fits too.
bool CContactMemory::NameFits(const EntryView& entry) const {
  for (const ContactField& field : entry) {
    if (field.type == QCL_FIELD_NAME && field.text.size() > static_cast<std::size_t>(nameLength_)) return false;
  }
  return true;
}

// Gives the index of the first slot from head_ on whose location is not below the one asked for,
// or slots_.size() if there is none. Dead slots count, so they must keep their place in the order.
// The slots before head_ are left out.
std::size_t CContactMemory::LowerBound(LONG location) const {
  // A read walk asks for the location after the one it found last.
  const std::size_t next = cursor_ + 1;
  // If the cursor's slot lies below the location and its neighbour does not, the neighbour is the
  // answer without a search. With slots at 7 and 9 and the cursor on 7, asking for 8 or 9 gives
  // the slot at 9.
  if (cursor_ >= head_ && next <= slots_.size() && slots_[cursor_].location < location &&
      (next == slots_.size() || slots_[next].location >= location)) {
    return next;
  }
  const auto from = slots_.begin() + static_cast<std::ptrdiff_t>(head_);
  return static_cast<std::size_t>(
      std::partition_point(from, slots_.end(), [location](const Slot& slot) { return slot.location < location; }) -
      slots_.begin());
}

std::optional<EntryView> CContactMemory::At(LONG location) const {
  std::size_t i = cursor_;
  // The cursor is only a hint and may be stale after an erase, so it is checked against head_, the
  // size and the location before use.
  if (i < head_ || i >= slots_.size() || slots_[i].location != location) i = LowerBound(location);
  if (i < slots_.size() && slots_[i].location == location) {
    // A dead slot settles the matter: Store revives a dead slot in place, so the same location
    // cannot also be in inserted_.
    if (slots_[i].live) return ViewOf(slots_[i]);
    return std::nullopt;
  }
  if (const auto it = inserted_.find(location); it != inserted_.end()) return ViewOf(it->second);
  return std::nullopt;
}

LONG CContactMemory::FirstFrom(LONG location) const {
  // Dead slots are skipped here; CompactIfSparse keeps them fewer than what is stored, and a
  // walk passes each of them once.
  std::size_t i = LowerBound(location);
  while (i < slots_.size() && !slots_[i].live) ++i;
  // Locations start at 1, which leaves 0 free to mean that nothing was found.
  const LONG found = i < slots_.size() ? slots_[i].location : 0;
  if (!inserted_.empty()) {
    const auto it = inserted_.lower_bound(location);
    // A contact in inserted_ wins when it comes before the slot found. The cursor then stays put:
    // with slots 3 and 5 and 4 inserted, a walk gets 4 while the cursor rests on 3, and the step
    // to 5 still takes the short way.
    if (it != inserted_.end() && (found == 0 || it->first < found)) return it->first;
  }
  // Remembers the slot for the At that reads this location and for the next step of the walk. The
  // method is const yet changes cursor_, so readers share state.
  if (found != 0) cursor_ = i;
  return found;
}

// Puts the entry at the lowest free location and returns it. All locations below firstFree_ are
// taken, so the search starts there. Neither the capacity nor the name length is tested here.
LONG CContactMemory::Store(const EntryView& entry) {
  // The locations from firstFree_ on that hold entries are walked once and then stay behind
  // it, so filling a memory costs one pass however it was emptied.
  LONG location = firstFree_;
  std::size_t i = LowerBound(location);
  for (;;) {
    // Slots and locations advance together: i moves on when its slot matches and stays when the
    // location is found in inserted_. With live slots at 1, 2 and 4 and firstFree_ at 1, the loop
    // stops at 3 with i on the slot at 4.
    if (i < slots_.size() && slots_[i].location == location) {
      if (!slots_[i].live) break;
      ++i;
    } else if (!inserted_.contains(location)) {
      break;
    }
    ++location;
  }
  // Built before the fields are added, because FieldCount() is at this moment the index the first
  // new field will get.
  const Slot slot{fields_.FieldCount(), entry.size(), location, true};
  fields_.Add(entry);
  if (i < slots_.size() && slots_[i].location == location) {
    // The fields of the erased contact stay in fields_ and remain counted as unused; the slot
    // merely points to the new ones.
    slots_[i] = slot;  // a dead slot of the same location lives again
    --deadSlots_;
    ++liveSlots_;
  } else if (i == slots_.size()) {
    slots_.push_back(slot);
    ++liveSlots_;
  } else if (i == head_ && head_ > 0) {
    // Before every slot from head_ on: the dead slot in front of them takes it.
    slots_[--head_] = slot;
    ++liveSlots_;
  } else {
    // Placing it in slots_ would shift all the slots behind it. Such contacts are not part of
    // liveSlots_ and move into slots_ at the next Compact.
    inserted_.emplace(location, slot);
  }
  firstFree_ = location + 1;
  return location;
}

// Returns false, with nothing changed, when the location holds no contact. Otherwise the contact's
// fields and text are counted as unused but stay in fields_ until a compaction.
bool CContactMemory::Erase(LONG location) {
  const std::size_t i = LowerBound(location);
  if (i < slots_.size() && slots_[i].location == location) {
    Slot& slot = slots_[i];
    if (!slot.live) return false;
    slot.live = false;
    unusedFields_ += slot.count;
    for (const ContactField& field : ViewOf(slot)) unusedText_ += field.text.size();
    --liveSlots_;
    ++deadSlots_;
    // An erase from the front moves head_ on: slots before it are never searched again.
    while (head_ < slots_.size() && !slots_[head_].live) {
      ++head_;
      // The count covers only dead slots from head_ on, so a slot that head_ passes leaves it.
      --deadSlots_;
    }
  } else if (const auto it = inserted_.find(location); it != inserted_.end()) {
    // The sizes are read before the map entry is erased, since the slot goes with it.
    unusedFields_ += it->second.count;
    for (const ContactField& field : ViewOf(it->second)) unusedText_ += field.text.size();
    inserted_.erase(it);
  } else {
    return false;
  }
  // Keeps firstFree_ at the lowest free location. Erasing 2 while it stands at 5 makes 2 the next
  // location that Store hands out.
  if (location < firstFree_) firstFree_ = location;
  CompactIfSparse();
  return true;
}

// Capacity, name length and contacts captured by the parser are kept; Load calls this while those
// contacts are still waiting.
void CContactMemory::Clear() {
  slots_.clear();
  inserted_.clear();
  fields_.Clear();
  head_ = liveSlots_ = deadSlots_ = unusedFields_ = unusedText_ = cursor_ = 0;
  firstFree_ = 1;
}

template <class Visit>
void CContactMemory::ForEachLive(Visit visit) const {
  // Merges two sorted sequences, so visits come in location order. Live slots 1 and 4, a dead slot
  // 3 and inserted contacts 2 and 6 give 1, 2, 4, 6.
  auto inserted = inserted_.begin();
  for (std::size_t i = head_; i < slots_.size(); ++i) {
    if (!slots_[i].live) continue;
    for (; inserted != inserted_.end() && inserted->first < slots_[i].location; ++inserted) visit(inserted->second);
    visit(slots_[i]);
  }
  for (; inserted != inserted_.end(); ++inserted) visit(inserted->second);
}

void CContactMemory::CompactIfSparse() {
  if (Used() == 0) {
    Clear();
    return;
  }
  // Each compaction costs the size of what is left and comes only after more than that has
  // gone, so erases stay constant time on average.
  const std::size_t unused = (slots_.size() - liveSlots_) + unusedFields_ + unusedText_;
  const std::size_t used = static_cast<std::size_t>(Used()) + (fields_.FieldCount() - unusedFields_) +
                           (fields_.TextSize() - unusedText_);
  // Take ten slots with one field of ten units each. After five erases the unused and used sums
  // are both 60 and nothing happens; the sixth makes them 72 and 48, and the lists are rebuilt.
  if (unused > used) Compact();
}

void CContactMemory::Compact() {
  std::vector<Slot> slots;
  slots.reserve(static_cast<std::size_t>(Used()));
  CFieldList fields;
  // Copies into new lists because ViewOf still reads the old fields_, which may be replaced only
  // after the last visit. The visiting order leaves the new slots sorted, with the inserted
  // contacts among them. Locations do not change, so firstFree_ still holds.
  ForEachLive([&](const Slot& slot) {
    slots.push_back({fields.FieldCount(), slot.count, slot.location, true});
    fields.Add(ViewOf(slot));
  });
  slots_ = std::move(slots);
  fields_ = std::move(fields);
  inserted_.clear();
  liveSlots_ = slots_.size();
  head_ = deadSlots_ = unusedFields_ = unusedText_ = cursor_ = 0;
}

// Appends one contact to the waiting list. A missing location stays empty here, since its value
// depends on the contact before it and is worked out in Load.
void CContactMemory::ReadContact(const CImageNode& contact) {
  contact.ExpectObject({"location", "fields"});
  TakenContact read;
  if (contact.Has("location")) read.location = contact.Integer("location", 1, kMaxLong);
  read.first = takenFields_.FieldCount();
  LoadFields(contact.Child("fields"), takenFields_);
  read.count = takenFields_.FieldCount() - read.first;
  taken_.push_back(read);
}

void CContactMemory::TakeContact(const CImageNode& contact) { ReadContact(contact); }

bool CContactMemory::DecodeContact(CImageScanner& in) {
  // A false return abandons the quick parse, and DropTaken then drops what this appended.
  if (!in.Take('{')) return false;
  TakenContact read;
  // Noted before the keys are read, so "fields" and "location" may come in either order.
  read.first = takenFields_.FieldCount();
  bool fields = false;
  if (!in.Take('}')) {
    do {
      std::string_view key;
      if (!in.Key(key)) return false;
      // A repeated key fails its condition and ends in the last branch, together with unknown
      // keys.
      if (key == "location" && !read.location) {
        long long location = 0;
        if (!in.Integer(location) || location < 1 || location > kMaxLong) return false;
        read.location = location;
      } else if (key == "fields" && !fields) {
        if (!DecodeFields(in, scratch_, takenFields_)) return false;
        read.count = takenFields_.FieldCount() - read.first;
        fields = true;
      } else {
        return false;
      }
    } while (in.Take(','));
    if (!in.Take('}')) return false;
  }
  // The fields are required, so an empty object ends here too.
  if (!fields) return false;
  taken_.push_back(read);
  return true;
}

void CContactMemory::DropTaken() {
  taken_.clear();
  takenFields_.Clear();
}

void CContactMemory::Load(const CImageNode& node) {
  node.ExpectObject({"capacity", "nameLength", "contacts"});
  // A key that is absent keeps the value the memory already has.
  capacity_ = node.OptionalInteger("capacity", 0, kMaxLong).value_or(capacity_);
  nameLength_ = node.OptionalInteger("nameLength", 1, kMaxLong).value_or(nameLength_);
  Clear();
  if (!node.Has("contacts")) {
    // Waiting contacts are dropped so that a later Load cannot pick them up.
    DropTaken();
    return;
  }
  const CImageNode contacts = node.Child("contacts");
  if (!contacts.Value().is_array()) contacts.FailHere("expected an array");
  // Without a capture at the parse the tree holds the contacts itself.
  for (std::size_t i = 0; i < contacts.Value().size(); ++i) ReadContact(contacts.Item(i));
  // Moves the contacts out at once, so taken_ and takenFields_ are empty even if a check below
  // throws.
  const std::vector<TakenContact> taken = std::exchange(taken_, {});
  CFieldList fields = std::exchange(takenFields_, {});

  // Contacts without a location take the one after the previous contact's, which may lie
  // past the largest location (hence the wider type).
  std::vector<Slot> slots;
  slots.reserve(taken.size());
  std::size_t beyond = taken.size();  // the first contact past the capacity, at beyondLocation
  long long beyondLocation = 0;
  bool ordered = true;
  long long next = 1;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    // A contact without a location follows the one before it: 5, none, none becomes 5, 6, 7. With
    // a capacity of 6 the third is then the first one beyond it, at index 2.
    const long long location = taken[i].location.value_or(next);
    if (location > capacity_ && beyond == taken.size()) {
      beyond = i;
      beyondLocation = location;
    }
    // Equal locations count as out of order too, which sends repeats to the sorted check.
    if (i > 0 && location <= slots.back().location) ordered = false;
    // Clamped only for a contact that fails the capacity anyway.
    slots.push_back({taken[i].first, taken[i].count, static_cast<LONG>(std::min<long long>(location, kMaxLong)), true});
    next = location + 1;
  }
  // Images list their contacts in location order, where no location can repeat; otherwise
  // the first contact (in the list) that repeats one is found by sorting.
  std::size_t repeat = taken.size();
  if (!ordered) {
    std::vector<std::pair<LONG, std::size_t>> order;
    order.reserve(slots.size());
    // Stops at the first contact beyond the capacity: a repeat after it would not be reported
    // first, and clamped locations could look like repeats.
    for (std::size_t i = 0; i < std::min(beyond, slots.size()); ++i) order.emplace_back(slots[i].location, i);
    // Pairs with equal locations sort by their place in the list. Locations 5, 2, 5, 2 give (2,1),
    // (2,3), (5,0), (5,2), so the repeats are 3 and 2, and index 2 is reported.
    std::sort(order.begin(), order.end());
    for (std::size_t k = 1; k < order.size(); ++k) {
      // The second of a run of equal locations is the first of them to repeat one.
      if (order[k].first == order[k - 1].first && (k < 2 || order[k - 2].first != order[k].first)) {
        repeat = std::min(repeat, order[k].second);
      }
    }
  }
  if (beyond < taken.size() || repeat < taken.size()) {
    const std::size_t i = std::min(beyond, repeat);
    const long long location = i == beyond ? beyondLocation : slots[i].location;
    const std::string problem =
        i == beyond ? " is beyond the capacity " + std::to_string(capacity_) : std::string(" is used twice");
    // The path is put together by hand because a captured contact has no node in the tree to fail
    // at.
    throw CImageError(contacts.Path() + "[" + std::to_string(i) + "].location",
                      "location " + std::to_string(location) + problem);
  }
  // Only the slots are sorted. Each carries the index of its first field, so the field list can
  // stay in reading order.
  if (!ordered) std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.location < b.location; });
  slots_ = std::move(slots);
  fields_ = std::move(fields);
  liveSlots_ = slots_.size();
  // Clear has set firstFree_ to 1, and the unbroken run from there is skipped. Locations 1, 2, 3,
  // 7 leave it at 4.
  for (const Slot& slot : slots_) {
    if (slot.location != firstFree_) break;
    ++firstFree_;
  }
}

void CContactMemory::WriteTo(CImageWriter& out) const {
  out.BeginObject();
  out.Key("capacity");
  out.Value(static_cast<long long>(capacity_));
  out.Key("nameLength");
  out.Value(static_cast<long long>(nameLength_));
  out.Key("contacts");
  out.BeginArray();
  // Contacts go out in location order with their locations stated, so the next Load needs no
  // sorting.
  ForEachLive([&](const Slot& slot) {
    out.BeginObject();
    out.Key("location");
    out.Value(static_cast<long long>(slot.location));
    out.Key("fields");
    WriteFields(out, ViewOf(slot));
    out.EndObject();
  });
  out.EndArray();
  out.EndObject();
}

// Makes the group blank but keeps the length of its icon data.
void CallerGroupData::Reset() {
  name.clear();
  ringingTone = 0;
  iconActive = false;
  vibra = 0;
  // At least four bytes are needed because indexes 1 to 3 are written below. An empty icon becomes
  // the bytes 0, 72, 14, 1 with the format 4, 0, 72, 14.
  const std::size_t size = std::max<std::size_t>(icon.bytes.size(), 4);
  icon.bytes.assign(size, 0);
  icon.bytes[1] = kBlankWidth;
  icon.bytes[2] = kBlankHeight;
  icon.bytes[3] = 1;
  icon.format = {static_cast<LONG>(size), 0, kBlankWidth, kBlankHeight};
}

// Must run before the parse. The callbacks hold pointers to the three memories, so the section may
// not move until parsing is over. The call registers are not captured.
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
  // Set even for an empty object, so that a phonebook the image stated is written back.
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
  // One register with content is enough for all three to be written, the empty ones included.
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

// Finds the store for a pair of codes, or null for a pair the phone does not have. SIM memory goes
// with SIM storage alone. The stores belong to the section and must not be deleted by the caller.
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

// Reaches the same six stores as Memory, but by a single code.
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

// Empties the phone memory and blanks the caller groups in place, so their number stays the same.
// The SIM, the voice mailbox and the call registers are left alone.
void CPhonebookSection::Clear() {
  phone.Clear();
  for (CallerGroupData& group : groups) group.Reset();
}

}  // namespace tsl::qclsim

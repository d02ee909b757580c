// The phonebook of the phone image: the phone and SIM memories with their contacts, and the
// caller groups with their icons.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "qclsim/CallRegister.h"
#include "qclsim/EntryStore.h"
#include "qclsim/ImageNode.h"
#include "qclsim/ImageParser.h"
#include "qclsim/ImageWriter.h"

namespace tsl::qclsim {

// A memory of numbered locations, 1 to the capacity, each empty or holding one entry. The
// entries lie in one vector by location with their fields in one shared list, so that a
// phonebook of any size costs a few allocations rather than several per contact.
class CContactMemory final : public CEntryStore {
 public:
  CContactMemory(LONG capacity, LONG nameLength) : capacity_(capacity), nameLength_(nameLength) {}

  LONG Capacity() const override { return capacity_; }
  LONG Used() const override { return static_cast<LONG>(liveSlots_ + inserted_.size()); }
  // Whether every name of the entry is within the memory's limit (in UTF-16 units).
  bool NameFits(const EntryView& entry) const override;

  std::optional<EntryView> At(LONG location) const override;
  LONG FirstFrom(LONG location) const override;
  // Stores at the lowest free location and returns it.
  LONG Store(const EntryView& entry) override;
  bool Erase(LONG location) override;
  void Clear();

  // A contact of the image as the parse hands it over; Load places it.
  void TakeContact(const CImageNode& contact);
  // The same straight from the image's text; false for a contact left to TakeContact.
  bool DecodeContact(CImageScanner& in);
  // Drops what was taken, for a parse that starts again.
  void DropTaken();
  void Load(const CImageNode& node);
  void WriteTo(CImageWriter& out) const;

 private:
  // Where an entry's fields lie in fields_. An erased entry stays as a dead slot (its fields
  // unused) until the next compaction, so an erase never moves the entries after it.
  struct Slot {
    std::size_t first = 0;
    std::size_t count = 0;
    LONG location = 0;
    bool live = true;
  };
  struct TakenContact {
    std::optional<long long> location;
    std::size_t first = 0;
    std::size_t count = 0;
  };
  void ReadContact(const CImageNode& contact);
  // The first slot from head_ on at `location` or after it.
  std::size_t LowerBound(LONG location) const;
  EntryView ViewOf(const Slot& slot) const { return fields_.View(slot.first, slot.count); }
  // Calls `visit` with every live entry's slot in location order.
  template <class Visit>
  void ForEachLive(Visit visit) const;
  // Drops the dead slots and the unused fields once they outweigh the live ones.
  void CompactIfSparse();
  void Compact();

  LONG capacity_;
  LONG nameLength_;
  // Sorted by location; the slots before head_ are dead (erased from the front), and so are
  // deadSlots_ of those from head_ on.
  std::vector<Slot> slots_;
  std::size_t head_ = 0;
  std::size_t liveSlots_ = 0;
  std::size_t deadSlots_ = 0;
  // Entries stored at a free location between slots_' own, which a vector could take only
  // by moving all after it; merged into slots_ at the next compaction.
  std::map<LONG, Slot> inserted_;
  CFieldList fields_;
  std::size_t unusedFields_ = 0;  // of erased entries
  std::size_t unusedText_ = 0;
  LONG firstFree_ = 1;  // every location below it holds an entry
  // The slot FirstFrom found last: a read walk asks At for it, and FirstFrom for the next.
  mutable std::size_t cursor_ = 0;
  std::vector<TakenContact> taken_;  // by TakeContact and DecodeContact, until Load
  CFieldList takenFields_;
  std::u16string scratch_;  // DecodeContact's texts, the buffer kept from one to the next
};

// The icon's bytes begin with a header (0, width, height, 1); the format numbers are the
// last SetFormat's.
struct GroupIcon {
  std::vector<BYTE> bytes;
  std::array<LONG, 4> format{};
};

struct CallerGroupData {
  std::u16string name;
  LONG ringingTone = 0;
  bool iconActive = false;
  LONG vibra = 0;
  GroupIcon icon;

  // The empty state an erase leaves: no name, tone 0, a blank icon of the same size.
  void Reset();
};

class CPhonebookSection {
 public:
  static constexpr const char* kName = "phonebook";
  static constexpr bool kRequired = false;
  // The contact lists go to their memories one contact at a time while the image is parsed.
  void Capture(CImageParser& parser);
  void Load(const CImageNode& node);
  // Written as text rather than built as a tree: the phonebook is the image's largest part.
  void WriteTo(CImageWriter& out) const;

  // The store a (memory, storage) pair of the phonebook service names, or null.
  CEntryStore* Memory(LONG memory, LONG storage);
  // The store a selector of the legacy interface names, or null.
  CEntryStore* LegacyMemory(LONG memory);
  // The bulk clear: the phone memory's contacts go and every caller group is reset.
  void Clear();

  CContactMemory phone{500, 50};
  CContactMemory sim{250, 14};
  std::vector<CallerGroupData> groups;
  // The voice mailbox number: one entry whose general number field is the number.
  CContactMemory voiceMailbox{1, 50};
  CCallRegister dialled{20};
  CCallRegister missed{20};
  CCallRegister received{20};

 private:
  bool present_ = false;
};

}  // namespace tsl::qclsim

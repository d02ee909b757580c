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

// A memory of numbered locations, 1 to the capacity, each empty or holding one entry.
class CContactMemory final : public CEntryStore {
 public:
  CContactMemory(LONG capacity, LONG nameLength) : capacity_(capacity), nameLength_(nameLength) {}

  LONG Capacity() const override { return capacity_; }
  LONG Used() const override { return static_cast<LONG>(entries_.size()); }
  // Whether every name of the entry is within the memory's limit (in UTF-16 units).
  bool NameFits(const ContactEntry& entry) const override;

  const ContactEntry* At(LONG location) const override;
  LONG FirstFrom(LONG location) const override;
  // Stores at the lowest free location and returns it.
  LONG Store(ContactEntry entry) override;
  bool Erase(LONG location) override;
  void Clear();

  // A contact of the image as the parse hands it over; Load places it.
  void TakeContact(const CImageNode& contact);
  // The same straight from the image's text; false for a contact left to TakeContact.
  bool DecodeContact(CImageScanner& in);
  // Drops what was taken, for a parse that starts again.
  void DropTaken() { taken_.clear(); }
  void Load(const CImageNode& node);
  void WriteTo(CImageWriter& out) const;

 private:
  struct ImageContact {
    std::optional<long long> location;
    ContactEntry fields;
  };
  static ImageContact ReadContact(const CImageNode& contact);

  LONG capacity_;
  LONG nameLength_;
  std::map<LONG, ContactEntry> entries_;
  LONG firstFree_ = 1;  // every location below it holds an entry
  std::vector<ImageContact> taken_;  // by TakeContact, until Load
  ContactEntry scratch_;             // DecodeContact's fields, their buffers kept from one to the next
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

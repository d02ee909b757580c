// What the phonebook service reads from and writes to: a store of entries at numbered
// locations (a contact memory, a call register, the voice mailbox), and the entries' fields.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "qclsim/ImageNode.h"
#include "qclsim/ImageScanner.h"
#include "qclsim/ImageWriter.h"

namespace tsl::qclsim {

// One typed field of a contact: a text field keeps its text, a numeric field its number.
struct ContactField {
  LONG type = 0;
  std::u16string text;
  LONG number = 0;
};
using ContactEntry = std::vector<ContactField>;

// An entry's fields as the image writes them, [[type, value], ...].
ContactEntry LoadFields(const CImageNode& node);
// The same straight from the text, into `scratch` and then `entry`; false for anything
// LoadFields would refuse or that is better left to it.
bool DecodeFields(CImageScanner& in, ContactEntry& scratch, ContactEntry& entry);
void WriteFields(CImageWriter& out, const ContactEntry& entry);

class CEntryStore {
 public:
  virtual ~CEntryStore() = default;

  virtual LONG Capacity() const = 0;
  virtual LONG Used() const = 0;
  bool Full() const { return Used() >= Capacity(); }
  // Whether every name of the entry is within the store's limit.
  virtual bool NameFits(const ContactEntry& entry) const = 0;
  virtual const ContactEntry* At(LONG location) const = 0;
  // The location of the first entry at `location` or after it, or 0.
  virtual LONG FirstFrom(LONG location) const = 0;
  // Stores a new entry and returns its location; the store must not be full.
  virtual LONG Store(ContactEntry entry) = 0;
  virtual bool Erase(LONG location) = 0;
  // The legacy interface's number of the store's location 1.
  virtual LONG FirstLegacyLocation() const { return 1; }
};

}  // namespace tsl::qclsim

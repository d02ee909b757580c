// What the phonebook service reads from and writes to: a store of entries at numbered
// locations (a contact memory, a call register, the voice mailbox), and the entries' fields.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "qclsim/ImageNode.h"
#include "qclsim/ImageScanner.h"
#include "qclsim/ImageWriter.h"

namespace tsl::qclsim {

// One typed field of a contact as a reader sees it: a text field has its text, a numeric
// field its number.
struct ContactField {
  LONG type = 0;
  std::u16string_view text;
  LONG number = 0;
};

// A field as a field list keeps it; the text lies in the list's text buffer.
struct StoredField {
  std::size_t text = 0;
  std::size_t size = 0;
  LONG type = 0;
  LONG number = 0;
};

// An entry's fields where they are kept, without a copy: valid until their list changes.
class EntryView {
 public:
  EntryView() = default;
  EntryView(std::span<const StoredField> fields, const char16_t* text) : fields_(fields), text_(text) {}

  std::size_t size() const { return fields_.size(); }
  bool empty() const { return fields_.empty(); }
  ContactField operator[](std::size_t i) const {
    const StoredField& f = fields_[i];
    return {f.type, std::u16string_view(text_ + f.text, f.size), f.number};
  }

  class Iterator {
   public:
    Iterator(const EntryView& view, std::size_t i) : view_(&view), i_(i) {}
    ContactField operator*() const { return (*view_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    const EntryView* view_;
    std::size_t i_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

 private:
  std::span<const StoredField> fields_;
  const char16_t* text_ = nullptr;
};

// Fields with their texts in two buffers: one entry, or a whole store's entries one after
// another, so that neither an entry nor a field costs an allocation of its own.
class CFieldList {
 public:
  CFieldList() = default;
  explicit CFieldList(const EntryView& entry) { Add(entry); }

  void Add(LONG type, std::u16string_view text, LONG number);
  // Appends every field of the entry, which must not lie in this list.
  void Add(const EntryView& entry);
  // The text of an erased field stays behind until the list is cleared.
  void EraseField(std::size_t index);
  void Truncate(std::size_t fields, std::size_t text);
  void Clear();

  std::size_t FieldCount() const { return fields_.size(); }
  std::size_t TextSize() const { return text_.size(); }
  EntryView View(std::size_t first, std::size_t count) const {
    return {std::span<const StoredField>(fields_).subspan(first, count), text_.data()};
  }
  EntryView View() const { return View(0, fields_.size()); }

 private:
  std::vector<StoredField> fields_;
  std::u16string text_;
};

// An entry's fields as the image writes them, [[type, value], ...], appended to `out`.
void LoadFields(const CImageNode& node, CFieldList& out);
// The same straight from the text, each text decoded into `scratch` first; false for anything
// LoadFields would refuse or that is better left to it (what was appended is then partial).
bool DecodeFields(CImageScanner& in, std::u16string& scratch, CFieldList& out);
void WriteFields(CImageWriter& out, const EntryView& entry);

class CEntryStore {
 public:
  virtual ~CEntryStore() = default;

  virtual LONG Capacity() const = 0;
  virtual LONG Used() const = 0;
  bool Full() const { return Used() >= Capacity(); }
  // Whether every name of the entry is within the store's limit.
  virtual bool NameFits(const EntryView& entry) const = 0;
  // The entry at the location, valid until the store changes; none for an empty location.
  virtual std::optional<EntryView> At(LONG location) const = 0;
  // The location of the first entry at `location` or after it, or 0.
  virtual LONG FirstFrom(LONG location) const = 0;
  // Stores a copy of the entry and returns its location; the store must not be full.
  virtual LONG Store(const EntryView& entry) = 0;
  virtual bool Erase(LONG location) = 0;
  // The legacy interface's number of the store's location 1.
  virtual LONG FirstLegacyLocation() const { return 1; }
};

}  // namespace tsl::qclsim

/*
 * Keeps a register as a deque in which location n is index n - 1, so no location is stored with an
 * entry. Adding or erasing therefore renumbers the entries behind it, and a location or view
 * obtained earlier must not be used afterwards. Load and WriteTo carry the capacity and the
 * entries in list order, which preserves the numbering.
 */
#include "qclsim/CallRegister.h"

#include <string>

namespace tsl::qclsim {

std::optional<EntryView> CCallRegister::At(LONG location) const {
  if (location < 1 || location > Used()) return std::nullopt;
  return entries_[static_cast<std::size_t>(location - 1)].View();
}

// Locations have no gaps, so clamping is enough: with three entries, -5 gives 1, 3 gives 3 and 4
// gives 0.
LONG CCallRegister::FirstFrom(LONG location) const {
  const LONG from = location < 1 ? 1 : location;
  return from <= Used() ? from : 0;
}

// Nothing here drops the oldest entry to make room, so the caller checks Full first.
LONG CCallRegister::Store(const EntryView& entry) {
  entries_.emplace_front(entry);
  return 1;
}

bool CCallRegister::Erase(LONG location) {
  if (location < 1 || location > Used()) return false;
  entries_.erase(entries_.begin() + (location - 1));
  return true;
}

void CCallRegister::Load(const CImageNode& node) {
  node.ExpectObject({"capacity", "entries"});
  // An image without a capacity leaves the current one in force, and the entry count below is
  // checked against whichever applies.
  capacity_ = node.OptionalInteger("capacity", 0, 0x7FFFFFFF).value_or(capacity_);
  entries_.clear();
  if (!node.Has("entries")) return;
  const CImageNode list = node.Child("entries");
  if (!list.Value().is_array()) list.FailHere("expected an array");
  if (list.Value().size() > static_cast<std::size_t>(capacity_)) {
    list.FailHere(std::to_string(list.Value().size()) + " entries exceed the capacity " + std::to_string(capacity_));
  }
  for (std::size_t i = 0; i < list.Value().size(); ++i) {
    const CImageNode item = list.Item(i);
    item.ExpectObject({"fields"});
    LoadFields(item.Child("fields"), entries_.emplace_back());
  }
}

void CCallRegister::WriteTo(CImageWriter& out) const {
  out.BeginObject();
  out.Key("capacity");
  out.Value(static_cast<long long>(capacity_));
  out.Key("entries");
  out.BeginArray();
  for (const CFieldList& entry : entries_) {
    out.BeginObject();
    out.Key("fields");
    WriteFields(out, entry.View());
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

}  // namespace tsl::qclsim

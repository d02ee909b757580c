// A call register: the numbers last dialled, missed or received, newest first. Locations are
// positions in the list (1 the newest); a new entry goes to the front and a deleted one
// closes its gap, as the phone keeps them.
#pragma once

#include <deque>

#include "qclsim/EntryStore.h"

namespace tsl::qclsim {

class CCallRegister final : public CEntryStore {
 public:
  explicit CCallRegister(LONG capacity) : capacity_(capacity) {}

  LONG Capacity() const override { return capacity_; }
  LONG Used() const override { return static_cast<LONG>(entries_.size()); }
  bool NameFits(const EntryView&) const override { return true; }
  std::optional<EntryView> At(LONG location) const override;
  LONG FirstFrom(LONG location) const override;
  LONG Store(const EntryView& entry) override;
  bool Erase(LONG location) override;
  // The legacy interface counts the newest entry as location 0.
  LONG FirstLegacyLocation() const override { return 0; }

  bool Empty() const { return entries_.empty(); }
  void Load(const CImageNode& node);
  void WriteTo(CImageWriter& out) const;

 private:
  LONG capacity_;
  std::deque<CFieldList> entries_;
};

}  // namespace tsl::qclsim

// Entries at numbered locations, 1 to a capacity: what the to-do list and the notepad keep.
// A new entry takes the lowest free location.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/types.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

template <class Entry>
class CLocationMap {
 public:
  explicit CLocationMap(LONG capacity) : capacity_(capacity) {}

  LONG Capacity() const { return capacity_; }
  LONG Used() const { return static_cast<LONG>(entries_.size()); }
  bool Full() const { return Used() >= capacity_; }
  const std::map<LONG, Entry>& Entries() const { return entries_; }
  const Entry* At(LONG location) const {
    const auto it = entries_.find(location);
    return it == entries_.end() ? nullptr : &it->second;
  }
  // Stores at the lowest free location and returns it; the map must not be full.
  LONG Store(Entry entry) {
    // Locations from firstFree_ on that are taken are walked once and then stay behind it,
    // so filling a list costs one pass however it was emptied.
    LONG location = firstFree_;
    for (auto it = entries_.lower_bound(location); it != entries_.end() && it->first == location; ++it) ++location;
    entries_.emplace(location, std::move(entry));
    firstFree_ = location + 1;
    return location;
  }
  bool Erase(LONG location) {
    if (entries_.erase(location) == 0) return false;
    if (location < firstFree_) firstFree_ = location;
    return true;
  }
  void Clear() {
    entries_.clear();
    firstFree_ = 1;
  }

  // Reads node[listKey]: entries with an optional "location" (default: the one after the
  // previous entry's), each read by `load`. The capacity is read from node["capacity"].
  template <class LoadEntry>
  void Load(const CImageNode& node, const char* listKey, LoadEntry load) {
    capacity_ = node.OptionalInteger("capacity", 0, 0x7FFFFFFF).value_or(capacity_);
    Clear();
    if (!node.Has(listKey)) return;
    const CImageNode list = node.Child(listKey);
    if (!list.Value().is_array()) list.FailHere("expected an array");
    long long next = 1;  // may lie past the largest location, hence the wider type
    for (std::size_t i = 0; i < list.Value().size(); ++i) {
      const CImageNode item = list.Item(i);
      const long long location = item.Has("location") ? item.Integer("location", 1, 0x7FFFFFFF) : next;
      if (location > capacity_) {
        item.Fail("location", "location " + std::to_string(location) + " is beyond the capacity " +
                                  std::to_string(capacity_));
      }
      if (!entries_.emplace(static_cast<LONG>(location), load(item)).second) {
        item.Fail("location", "location " + std::to_string(location) + " is used twice");
      }
      next = location + 1;
    }
    while (entries_.contains(firstFree_)) ++firstFree_;
  }
  // {"capacity": n, listKey: [{"location": n, ...save(entry)}]}
  template <class SaveEntry>
  Json Save(const char* listKey, SaveEntry save) const {
    Json list = Json::array();
    for (const auto& [location, entry] : entries_) {
      Json item = {{"location", location}};
      const Json fields = save(entry);
      for (const auto& [key, value] : fields.items()) item[key] = value;
      list.push_back(std::move(item));
    }
    return {{"capacity", capacity_}, {listKey, std::move(list)}};
  }

 private:
  LONG capacity_;
  std::map<LONG, Entry> entries_;
  LONG firstFree_ = 1;  // every location below it holds an entry
};

}  // namespace tsl::qclsim

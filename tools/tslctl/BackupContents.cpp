#include "tslctl/BackupContents.h"

#include <algorithm>

#include "tslctl/Failure.h"
#include "tslctl/Items.h"
#include "tsleng/TSLEnginePitItems.h"

namespace fs = std::filesystem;

namespace tslctl {

std::vector<LONG> HeldLeaves(const std::vector<tslformat::Record>& records) {
  std::vector<LONG> held;
  const auto add = [&](LONG item) {
    if (item < 0 || FindItem(item) == nullptr || !IsLeaf(item)) return;
    if (std::find(held.begin(), held.end(), item) == held.end()) held.push_back(item);
  };
  for (const tslformat::Record& record : records) {
    const LONG item = tsleng::ItemOfPit(record.pit);
    const CatalogueItem* node = FindItem(item);
    if (node != nullptr && node->depth >= 2) {
      // A record of an item with fields of its own below it (a contact): a field it lacks is
      // one the entry does not have, so the whole item is there.
      for (const LONG leaf : LeavesOf({item})) add(leaf);
      continue;
    }
    // A part's record (a profile): it holds the data of the items its fields belong to.
    for (const tslformat::Value& value : record.values) add(tsleng::ItemOfPit(value.pit));
  }
  // In catalogue order, as every other list of items.
  std::vector<LONG> ordered = LeavesOf({0});
  std::erase_if(ordered, [&](LONG id) { return std::find(held.begin(), held.end(), id) == held.end(); });
  return ordered;
}

void CountRecords(const std::vector<tslformat::Record>& records, RecordCounts& counts) {
  for (const tslformat::Record& record : records) {
    if (const LONG item = tsleng::ItemOfPit(record.pit); item >= 0) ++counts[item];
  }
}

std::size_t CountFor(const RecordCounts& counts, LONG item) {
  std::size_t n = 0;
  for (const auto& [of, count] : counts) {
    if (of != TSL_ENG_ITEM_PHONE && (IsInSubtree(of, item) || IsInSubtree(item, of))) n += count;
  }
  return n;
}

RecordCounts CountFolder(const fs::path& dir, bool partial) {
  RecordCounts counts;
  for (const BackupFile& file : BackupFiles()) {
    fs::path path = dir / file.fileName;
    std::error_code error;
    if (partial && fs::exists(dir / PartialName(file.fileName), error)) path = dir / PartialName(file.fileName);
    if (!fs::exists(path, error)) continue;
    try {
      CountRecords(tslformat::ReadBackupFile(path), counts);
    } catch (const tslformat::CFormatError& e) {
      throw CFailure(e.what());
    }
  }
  return counts;
}

}  // namespace tslctl

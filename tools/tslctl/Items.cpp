/*
 * Turns the engine's catalogue rows into a vector of items and an index by id, built once on first
 * use, and answers questions about the item tree from them. Typed text becomes ids in ParseItem;
 * FindItem takes an id to its node, and the subtree tests climb from there to the parents. The
 * functions that take lists of leaves loop over the catalogue rather than their input, so the
 * order of the input does not change the result.
 */
#include "tslctl/Items.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "platform/text.h"
#include "tsleng/TSLEngineCatalogue.h"

namespace tslctl {

namespace {

// "TSL_ENG_ITEM_CONTACTS_SIM" -> "contacts-sim"
std::string ShortName(std::string_view enumName) {
  constexpr std::string_view prefix = "TSL_ENG_ITEM_";
  if (enumName.starts_with(prefix)) enumName.remove_prefix(prefix.size());
  std::string name;
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (const char c : enumName) name += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// byId holds positions in items, not pointers, because the vector moves its elements as it grows.
struct Tables {
  std::vector<CatalogueItem> items;
  std::unordered_map<LONG, std::size_t> byId;
};

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t;
    for (const tsleng::CatalogueRow& row : tsleng::kCatalogue) {
      // A parent must be entered before its children: at() throws std::out_of_range for one that
      // is not there yet. A row right below the root gets 0 + 1 = 1.
      const int depth = row.parent < 0 ? 0 : t.items[t.byId.at(row.parent)].depth + 1;
      t.byId.emplace(row.id, t.items.size());
      t.items.push_back({row.id, row.parent, depth, ShortName(row.name)});
    }
    return t;
  }();
  return tables;
}

std::string_view Trim(std::string_view text) { return tsl::text::Trim(text, tsl::text::IsCSpace<char>); }

}  // namespace

std::span<const CatalogueItem> Catalogue() { return GetTables().items; }

const CatalogueItem* FindItem(LONG id) {
  const Tables& t = GetTables();
  const auto it = t.byId.find(id);
  return it == t.byId.end() ? nullptr : &t.items[it->second];
}

std::string ItemName(LONG id) {
  const CatalogueItem* item = FindItem(id);
  return item != nullptr ? item->name : std::to_string(id);
}

std::string ItemLabel(LONG id) {
  if (id == -1) return "the whole task";
  return ItemName(id) + " (" + std::to_string(id) + ")";
}

std::optional<LONG> ParseItem(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  LONG number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Only a text that is a number to its last character counts as one: "105" returns 105, while
  // "105x" goes on to the names. The number is not looked up here, so callers that need a real
  // item must ask FindItem.
  if (error == std::errc() && end == text.data() + text.size()) return number;
  std::string lower;
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const CatalogueItem& item : Catalogue()) {
    if (item.name == lower) return item.id;
  }
  return std::nullopt;
}

// An empty list or a trailing comma fails, since each pass needs an item. On failure, items keeps
// what was read before the bad part.
bool ParseItemList(std::string_view list, std::vector<LONG>& items, std::string& error) {
  items.clear();
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view part = Trim(list.substr(0, comma));
    const std::optional<LONG> item = ParseItem(part);
    if (!item || FindItem(*item) == nullptr) {
      error = part.empty() ? "empty item in the list \"" + std::string(list) + "\""
                           : "\"" + std::string(part) + "\" is no engine item (see \"tslctl support\")";
      return false;
    }
    // A repeated item keeps its first place, also when it is given once by number and once by
    // name.
    if (std::find(items.begin(), items.end(), *item) == items.end()) items.push_back(*item);
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

bool IsInSubtree(LONG item, LONG root) {
  // The climb ends at the root, whose parent -1 FindItem does not know. An unknown item gives
  // false, even when it equals root.
  for (const CatalogueItem* node = FindItem(item); node != nullptr; node = FindItem(node->parent)) {
    if (node->id == root) return true;
  }
  return false;
}

bool InAny(LONG item, const std::vector<LONG>& roots) {
  return std::any_of(roots.begin(), roots.end(), [&](LONG root) { return IsInSubtree(item, root); });
}

bool IsLeaf(LONG id) {
  const auto catalogue = Catalogue();
  return std::none_of(catalogue.begin(), catalogue.end(), [&](const CatalogueItem& item) { return item.parent == id; });
}

std::vector<LONG> LeavesOf(const std::vector<LONG>& chosen) {
  std::vector<LONG> leaves;
  for (const CatalogueItem& item : Catalogue()) {
    if (IsLeaf(item.id) && InAny(item.id, chosen)) leaves.push_back(item.id);
  }
  return leaves;
}

std::vector<LONG> Condensed(const std::vector<LONG>& leaves) {
  std::vector<LONG> items;
  for (const CatalogueItem& item : Catalogue()) {
    // Parents come first in the catalogue, so the highest complete item is taken before anything
    // below it, and its descendants are skipped here.
    if (InAny(item.id, items)) continue;
    const std::vector<LONG> below = LeavesOf({item.id});
    if (!below.empty() && std::all_of(below.begin(), below.end(), [&](LONG l) {
          return std::find(leaves.begin(), leaves.end(), l) != leaves.end();
        })) {
      items.push_back(item.id);
    }
  }
  return items;
}

std::vector<LONG> WholeUnits(const std::vector<LONG>& leaves) {
  std::vector<LONG> units;
  for (const LONG leaf : LeavesOf({TSL_ENG_ITEM_PHONE})) {
    const CatalogueItem* parent = FindItem(FindItem(leaf)->parent);
    const bool in = std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
    // A leaf also joins through another leaf of the same parent, if that parent is at depth 2 or
    // more. So a leaf at depth 3 brings in its neighbours, while one at depth 2 comes alone.
    const bool sibling = parent != nullptr && parent->depth >= 2 && std::any_of(leaves.begin(), leaves.end(), [&](LONG l) {
      return FindItem(l) != nullptr && FindItem(l)->parent == parent->id;
    });
    if (in || sibling) units.push_back(leaf);
  }
  return units;
}

std::vector<LONG> ListedItems(const std::vector<LONG>& leaves) {
  std::vector<LONG> listed;
  for (const LONG item : Condensed(leaves)) {
    const CatalogueItem* node = FindItem(item);
    if (node->depth >= 2) {
      listed.push_back(item);
      continue;
    }
    // An item at depth 0 or 1 is too broad to show, so the depth 2 items below it are listed
    // instead.
    for (const CatalogueItem& child : Catalogue()) {
      if (child.depth == 2 && IsInSubtree(child.id, item)) listed.push_back(child.id);
    }
  }
  return listed;
}

std::span<const BackupFile> BackupFiles() { return tsleng::kBackupFiles; }

const char* BackupFileName(LONG item) {
  for (const BackupFile& file : BackupFiles()) {
    if (file.item == item) return file.fileName;
  }
  return nullptr;
}

// The name must contain a dot, as substr throws when rfind finds none. Only the last dot counts:
// "a.b.csv" gives "a.b.partial.csv".
std::string PartialName(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return fileName.substr(0, dot) + ".partial" + fileName.substr(dot);
}

}  // namespace tslctl

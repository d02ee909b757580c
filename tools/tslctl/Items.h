// The engine items as the client shows and accepts them: the catalogue tree in the engine's
// order, a short name for each item, and the backup file of each top-level item.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "tsleng/TSLEngineCatalogue.h"

namespace tslctl {

struct CatalogueItem {
  LONG id;
  LONG parent;  // -1 for the root
  int depth;    // 0 for the root
  std::string name;
};

// Every engine item, parents before children, children in the engine's catalogue order.
std::span<const CatalogueItem> Catalogue();
const CatalogueItem* FindItem(LONG id);

// The item's short name ("contacts-sim"), or its number when it is no engine item.
std::string ItemName(LONG id);
// "contacts (105)"; for -1 (no item) "the whole task".
std::string ItemLabel(LONG id);

// A number (any 32-bit value) or a short name, in any case.
std::optional<LONG> ParseItem(std::string_view text);
// A comma-separated list of engine items by number or name; false with a message for anything
// that is not an engine item.
bool ParseItemList(std::string_view list, std::vector<LONG>& items, std::string& error);

// Whether `item` is `root` or lies below it.
bool IsInSubtree(LONG item, LONG root);
// Whether `item` lies in the subtree of any of `roots`.
bool InAny(LONG item, const std::vector<LONG>& roots);
// Whether the item has no items below it.
bool IsLeaf(LONG id);
// The catalogue's leaves below any of `chosen`, in catalogue order.
std::vector<LONG> LeavesOf(const std::vector<LONG>& chosen);
// The fewest items that select exactly `leaves`: an item whose leaves are all there stands for them.
std::vector<LONG> Condensed(const std::vector<LONG>& leaves);
// `leaves` with the leaves beside each one that stand for fields of the same records (the
// contacts' names and numbers, further numbers and further fields): a write of one rewrites the
// records whole, so they are held, read and saved together.
std::vector<LONG> WholeUnits(const std::vector<LONG>& leaves);
// `leaves` condensed, but never above the items of a part (contacts, not the phonebook), as a
// person is shown what a change replaces.
std::vector<LONG> ListedItems(const std::vector<LONG>& leaves);

using BackupFile = tsleng::BackupFileRow;
// The backup file of each top-level item, in catalogue order.
std::span<const BackupFile> BackupFiles();
// The file name of the top-level item's backup file; null for any other item.
const char* BackupFileName(LONG item);
// The name a part read with errors is saved under: "phonebook.csv" gives "phonebook.partial.csv".
std::string PartialName(const std::string& fileName);

}  // namespace tslctl

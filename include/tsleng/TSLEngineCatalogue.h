// The engine's catalogue as constant data for clients: the tree of engine items and the
// backup file of each top-level item, both derived from the one list of items.
#pragma once

#include "platform/types.h"
#include "tsleng/TSLEngineTypes.h"

namespace tsleng {

// One node of the catalogue, in the catalogue's order (parents before children).
struct CatalogueRow {
  TSLEngItem id;
  LONG parent;       // -1 for the root
  const char* name;  // the enumeration member's name
};

inline constexpr CatalogueRow kCatalogue[] = {
#define TSL_ENG_ITEM(name, id, parent, help) {TSL_ENG_ITEM_##name, parent, "TSL_ENG_ITEM_" #name},
#include "tsleng/TSLEngineItems.def"
};

// A backup file's top-level item and the client's file name for it, in catalogue order.
struct BackupFileRow {
  TSLEngItem item;
  const char* fileName;
};

inline constexpr BackupFileRow kBackupFiles[] = {
#define TSL_ENG_BACKUP_FILE(name, rootPit, fileName) {TSL_ENG_ITEM_##name, fileName},
#include "tsleng/TSLEngineItems.def"
};

}  // namespace tsleng

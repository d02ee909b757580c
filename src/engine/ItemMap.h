// The item map: from phone item type (PIT) to the engine item that holds its data.
#pragma once

#include <unordered_map>

#include "platform/types.h"

using ItemMap = std::unordered_map<LONG, LONG>;

// Fills the map with its 311 entries.
void BuildItemMap(ItemMap& map);

// The engine item of a PIT; an unmapped PIT throws CHRException(0x80040072).
int ItemFromPit(const ItemMap& map, int pit);

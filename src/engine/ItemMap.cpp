#include "engine/ItemMap.h"

#include "taskapi/HRException.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEnginePitItems.h"

void BuildItemMap(ItemMap& map) {
  map.clear();
  map.rehash(17);
  for (const tsleng::PitItemRange& range : tsleng::kPitItems) {
    for (LONG pit = range.first; pit <= range.last; ++pit) map.emplace(pit, range.item);
  }
}

int ItemFromPit(const ItemMap& map, int pit) {
  const auto it = map.find(pit);
  if (it == map.end()) throw CHRException(TSL_E_NOT_ENGINE_ITEM);
  return it->second;
}

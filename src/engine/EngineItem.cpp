/*
 * Sets a catalogue node's flags and its record count together.
 */
#include "engine/EngineItem.h"

void CEngineItem::Reset() noexcept {
  supported = true;
  inMemory = false;
  selected = false;
  memoryCount = 0;
}

void CEngineItem::SetInMemory(bool flag) noexcept {
  inMemory = flag;
  memoryCount = flag ? memoryCount + 1 : 0;
}

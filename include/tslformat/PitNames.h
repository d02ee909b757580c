// The name of each PIT of Pits.h, for messages a person reads ("field 1033" says little).
#pragma once

namespace tslformat {

// "PIT_..." as Pits.h names it, or nullptr for a number it does not hold.
const char* PitName(int pit) noexcept;

}  // namespace tslformat

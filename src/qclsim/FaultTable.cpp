/*
 * Decides which fault or delay applies to an operation, with both tables sharing one lookup from
 * the exact name to the broadest wildcard.
 */
#include "qclsim/FaultTable.h"

namespace tsl::qclsim {

// For "CallerGroup.GetId" the keys tried are that name, "CallerGroup.*" and "*"; the first hit
// wins.
template <class Map>
auto CFaultTable::Find(Map& map, std::string_view operation) -> decltype(&map.begin()->second) {
  if (map.empty()) return nullptr;
  std::string key(operation);
  if (auto it = map.find(key); it != map.end()) return &it->second;
  if (const auto dot = operation.find('.'); dot != std::string_view::npos) {
    key = std::string(operation.substr(0, dot)) + ".*";
    if (auto it = map.find(key); it != map.end()) return &it->second;
  }
  if (auto it = map.find("*"); it != map.end()) return &it->second;
  return nullptr;
}

void CFaultTable::SetFault(const std::string& operation, const Fault& fault) {
  // Zero removes the entry, while a negative count is never decremented and lasts until replaced
  // or cleared.
  if (fault.remaining == 0) {
    faults_.erase(operation);
  } else {
    faults_[operation] = fault;
  }
}

void CFaultTable::SetDelay(const std::string& operation, LONG milliseconds) {
  if (milliseconds <= 0) {
    delays_.erase(operation);
  } else {
    delays_[operation] = milliseconds;
  }
}

void CFaultTable::Clear() {
  faults_.clear();
  delays_.clear();
}

std::optional<Fault> CFaultTable::TakeFault(std::string_view operation) {
  Fault* fault = Find(faults_, operation);
  if (fault == nullptr) return std::nullopt;
  // Copied first, because the erase below destroys the entry that the pointer refers to. A count
  // of 2 serves two calls, and the second removes it.
  const Fault taken = *fault;
  if (fault->remaining > 0 && --fault->remaining == 0) {
    std::erase_if(faults_, [](const auto& entry) { return entry.second.remaining == 0; });
  }
  return taken;
}

LONG CFaultTable::DelayOf(std::string_view operation) const {
  const LONG* delay = Find(delays_, operation);
  return delay != nullptr ? *delay : 0;
}

}  // namespace tsl::qclsim

// Faults and delays on demand, keyed by operation name ("IdentityDetails.ReadImei"), by a
// whole interface ("IdentityDetails.*") or by every operation ("*"). The most specific key
// that has a fault (or a delay) decides.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/hresult.h"
#include "platform/types.h"

namespace tsl::qclsim {

struct Fault {
  HRESULT hr = E_FAIL;
  LONG adapterError = 0;
  LONG remaining = -1;  // calls still to fail; -1 for always
};

class CFaultTable {
 public:
  void SetFault(const std::string& operation, const Fault& fault);  // remaining 0 clears
  void SetDelay(const std::string& operation, LONG milliseconds);   // 0 clears
  void Clear();

  // The fault the next call of `operation` meets, used up by one call.
  std::optional<Fault> TakeFault(std::string_view operation);
  LONG DelayOf(std::string_view operation) const;
  bool HasFaults() const { return !faults_.empty(); }
  bool HasDelays() const { return !delays_.empty(); }

 private:
  template <class Map>
  static auto Find(Map& map, std::string_view operation) -> decltype(&map.begin()->second);

  std::unordered_map<std::string, Fault> faults_;
  std::unordered_map<std::string, LONG> delays_;
};

}  // namespace tsl::qclsim

#include "qclsim/OperationTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tsl::qclsim {

namespace {

// Sorted and free of repeats; filled only while the library loads, read only after.
std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

COperationTable::COperationTable(std::initializer_list<std::string_view> names)
    : COperationTable(std::span<const std::string_view>(names.begin(), names.size())) {}

COperationTable::COperationTable(std::span<const std::string_view> names) {
  std::vector<std::string>& all = Names();
  for (const std::string_view name : names) {
    const auto at = std::lower_bound(all.begin(), all.end(), name);
    if (at != all.end() && *at == name) {
      // Two services answering to one name would make a fault on it ambiguous.
      std::fprintf(stderr, "qclsim: operation %.*s is listed twice\n", static_cast<int>(name.size()), name.data());
      std::abort();
    }
    all.emplace(at, name);
  }
}

bool COperationTable::Contains(std::string_view operation) {
  const std::vector<std::string>& all = Names();
  return std::binary_search(all.begin(), all.end(), operation);
}

void COperationTable::Check(std::string_view operation) {
  if (Contains(operation)) return;
  std::fprintf(stderr, "qclsim: operation %.*s is in no operation table\n", static_cast<int>(operation.size()),
               operation.data());
  std::abort();
}

const std::vector<std::string>& COperationTable::All() { return Names(); }

}  // namespace tsl::qclsim

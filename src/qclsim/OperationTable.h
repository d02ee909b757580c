// The names of every operation the simulated phone answers. Each service lists its own in one
// table at namespace scope of its source file, so the whole list exists as soon as the library
// is loaded, before any call; tests take it from the control interface to make each operation
// fail in turn. CCall refuses a name that no table lists, so a service cannot be added without
// its operations becoming known.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsl::qclsim {

class COperationTable {
 public:
  // Adds the names ("Interface.Method") to the library's list; runs during static
  // initialisation, before any thread of the library exists.
  COperationTable(std::initializer_list<std::string_view> names);
  // The same for names a service keeps in a table of its own.
  explicit COperationTable(std::span<const std::string_view> names);
  COperationTable(const COperationTable&) = delete;
  COperationTable& operator=(const COperationTable&) = delete;

  static bool Contains(std::string_view operation);
  // Stops the process when no table lists the operation: a call under that name could be
  // neither faulted by the sweep nor found by anyone.
  static void Check(std::string_view operation);
  // Every name, sorted.
  static const std::vector<std::string>& All();
};

}  // namespace tsl::qclsim

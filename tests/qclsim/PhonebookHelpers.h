// Reading and writing contacts through the phonebook service as the engine does, for the
// phonebook tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SimFixture.h"

namespace qclsim_test {

// One field as the phone gives it: a numeric field's value is its number in decimal.
struct Field {
  LONG type;
  std::string value;
  friend bool operator==(const Field&, const Field&) = default;
};
using Fields = std::vector<Field>;

struct MemorySelector {
  LONG memory;
  LONG storage;
};
inline constexpr MemorySelector kPhoneMemory{QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE};
inline constexpr MemorySelector kSimMemory{QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE};

// Every field of an entry; a numeric field's GetFieldNumber must agree with its text.
Fields ReadFields(const ComPtr<IQclPhonebookEntry>& entry);

struct Listing {
  std::vector<std::pair<LONG, Fields>> entries;  // by location
  LONG endError = 0;                             // the adapter error of the read that failed
};
// Reads a memory from the first entry on (mode 1, then mode 3) until a read fails.
Listing ReadMemory(const ComPtr<IQclPhonebookService>& book, MemorySelector memory);

// Creates, fills and writes an entry; the WriteEntry result.
HRESULT WriteContact(const ComPtr<IQclPhonebookService>& book, MemorySelector memory, const Fields& fields,
                     LONG* location);

LONG UsedOf(const ComPtr<IQclPhonebookService>& book, MemorySelector memory);

// A contact of an image: a location and [type, value] pairs.
nlohmann::ordered_json ContactJson(LONG location, const Fields& fields);

}  // namespace qclsim_test

// The product code table: the maker's 40 phone models, each with its model number 1..40 and
// the traits that set it apart. The engine and the simulated phone both read this one table,
// so they cannot disagree on what a model is.
#pragma once

#include <array>
#include <string_view>

enum ModelTrait : unsigned {
  kModelLegacy = 1u << 0,            // first generation: reached only through the legacy QCL services
  kModelFewContactFields = 1u << 1,  // a contact takes one further text and one number besides the first
  kModelShortFolderNames = 1u << 2,  // message folder names are cut to 14 characters
  kModelNoCallListErase = 1u << 3,   // the call register lists cannot be erased (feature 2)
  kModelNoPhonebookView2 = 1u << 4,  // the phonebook has no view 2: it is written as view 0
  // A legacy profile's ringing option codes mean other things (8: only the caller groups of
  // the profile's mask ring).
  kModelLateRingingOptions = 1u << 5,
};

struct ProductCodeEntry {
  const char* productCode;
  int modelNumber;
  unsigned traits;  // ModelTrait bits
};

inline constexpr int kProductCodeCount = 40;

inline constexpr std::array<ProductCodeEntry, kProductCodeCount> kProductCodes = {{
    {"NHE-1", 1, kModelLegacy | kModelNoCallListErase},
    {"NHE-2", 2, kModelLegacy | kModelNoCallListErase},
    {"NHE-3", 3, kModelLegacy | kModelNoCallListErase},
    {"RH-10", 4, 0},
    {"NSE-5", 5, kModelLegacy},
    {"NSE-6", 6, kModelLegacy},
    {"NSM-7", 7, kModelLegacy},
    {"NSM-8", 8, kModelLegacy},
    {"RH-12", 9, 0},
    {"RH-14", 10, 0},
    {"RH-17", 11, 0},
    {"RH-19", 12, 0},
    {"RH-20", 13, 0},
    {"NPL-1", 14, kModelLegacy | kModelLateRingingOptions},
    {"NPL-2", 15, kModelLegacy | kModelLateRingingOptions},
    {"NHM-5", 16, kModelLegacy},
    {"NHM-6", 17, kModelLegacy},
    {"NHM-9", 18, kModelLegacy},
    {"RH-30", 19, kModelFewContactFields},
    {"RH-31", 20, kModelShortFolderNames},
    {"RH-32", 21, kModelFewContactFields},
    {"RH-34", 22, kModelShortFolderNames | kModelNoPhonebookView2},
    {"RH-35", 23, kModelShortFolderNames},
    {"RM-2010", 24, 0},
    {"RM-2012", 25, kModelNoPhonebookView2},
    {"RM-2015", 26, 0},
    {"RM-2018", 27, 0},
    {"RM-2021", 28, 0},
    {"RM-2025", 29, 0},
    {"RM-2040", 30, 0},
    {"RM-2042", 31, 0},
    {"RM-2044", 32, 0},
    {"RM-2046", 33, 0},
    {"RM-2048", 34, 0},
    {"RM-2050", 35, 0},
    {"RM-2052", 36, 0},
    {"RM-2055", 37, 0},
    {"NHX-8", 38, kModelLegacy},
    {"NHX-9", 39, kModelLegacy},
    {"RM-2060", 40, 0},
}};

// The row of a product code (exact, case-sensitive); null when the table has no such code.
constexpr const ProductCodeEntry* FindProductCode(std::string_view productCode) {
  for (const ProductCodeEntry& entry : kProductCodes) {
    if (productCode == entry.productCode) return &entry;
  }
  return nullptr;
}

// Whether the model has the trait; false for a number outside the table (-1, an unknown phone).
constexpr bool HasModelTrait(int modelNumber, ModelTrait trait) {
  for (const ProductCodeEntry& entry : kProductCodes) {
    if (entry.modelNumber == modelNumber) return (entry.traits & trait) != 0;
  }
  return false;
}

// Whether a product code names a first-generation model; false for a code the table lacks.
constexpr bool IsLegacyProductCode(std::string_view productCode) {
  const ProductCodeEntry* entry = FindProductCode(productCode);
  return entry != nullptr && (entry->traits & kModelLegacy) != 0;
}

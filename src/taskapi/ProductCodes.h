// The product code table: the maker's 40 phone models, each with its model number 1..40.
#pragma once

#include <array>
#include <string_view>

struct ProductCodeEntry {
  const char* productCode;
  int modelNumber;
};

inline constexpr int kProductCodeCount = 40;
extern const std::array<ProductCodeEntry, kProductCodeCount> kProductCodes;

// The model number of a product code (exact, case-sensitive), -1 when it is not in the table.
int ModelNumberOf(std::string_view productCode);

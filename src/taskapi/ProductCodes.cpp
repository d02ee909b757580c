#include "taskapi/ProductCodes.h"

// First-generation models (reached through the legacy QCL services) are 1-3, 5-8, 14-18, 38
// and 39. Models 19 and 21 take few contact fields, 20, 22 and 23 short folder names.
const std::array<ProductCodeEntry, kProductCodeCount> kProductCodes = {{
    {"NHE-1", 1},    {"NHE-2", 2},    {"NHE-3", 3},    {"RH-10", 4},    {"NSE-5", 5},
    {"NSE-6", 6},    {"NSM-7", 7},    {"NSM-8", 8},    {"RH-12", 9},    {"RH-14", 10},
    {"RH-17", 11},   {"RH-19", 12},   {"RH-20", 13},   {"NPL-1", 14},   {"NPL-2", 15},
    {"NHM-5", 16},   {"NHM-6", 17},   {"NHM-9", 18},   {"RH-30", 19},   {"RH-31", 20},
    {"RH-32", 21},   {"RH-34", 22},   {"RH-35", 23},   {"RM-2010", 24}, {"RM-2012", 25},
    {"RM-2015", 26}, {"RM-2018", 27}, {"RM-2021", 28}, {"RM-2025", 29}, {"RM-2040", 30},
    {"RM-2042", 31}, {"RM-2044", 32}, {"RM-2046", 33}, {"RM-2048", 34}, {"RM-2050", 35},
    {"RM-2052", 36}, {"RM-2055", 37}, {"NHX-8", 38},   {"NHX-9", 39},   {"RM-2060", 40},
}};

int ModelNumberOf(std::string_view productCode) {
  for (const ProductCodeEntry& entry : kProductCodes) {
    if (productCode == entry.productCode) return entry.modelNumber;
  }
  return -1;
}

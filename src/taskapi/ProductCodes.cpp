/*
 * Turns a failed product code lookup into -1.
 */
#include "taskapi/ProductCodes.h"

int ModelNumberOf(std::string_view productCode) {
  const ProductCodeEntry* entry = FindProductCode(productCode);
  return entry != nullptr ? entry->modelNumber : -1;
}

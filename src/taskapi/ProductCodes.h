// The product code table (with each model's traits) is shared with the simulated phone.
#pragma once

#include <string_view>

#include "qcl/ModelTraits.h"

// The model number of a product code (exact, case-sensitive), -1 when it is not in the table.
int ModelNumberOf(std::string_view productCode);

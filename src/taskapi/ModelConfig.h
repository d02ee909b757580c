// The per-model configuration under the support key: HKEY_LOCAL_MACHINE\<support key>\<product
// code>, holding 4-byte values named by decimal engine item values, "UsesQclCal" and "WAPBearers".
// It is read only; a failure to read is never reported to the client, it only makes answers false.
#pragma once

#include <optional>

#include "platform/cstring.h"
#include "platform/types.h"

// The model key path, "<support key>\<product code>" (an empty code leaves the backslash);
// nothing when the support key resource cannot be loaded.
std::optional<CString> ModelKeyPath(const CString& productCode);

// The value of the model key as a 4-byte number; nothing when the key or value cannot be read.
std::optional<DWORD> ReadModelValue(const CString& modelKey, const char* valueName);

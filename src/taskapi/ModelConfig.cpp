/*
 * Builds the registry path of a model and reads single numbers from it, opening the key anew for
 * each read.
 */
#include "taskapi/ModelConfig.h"

#include "taskapi/Registry.h"
#include "taskapi/RegistryException.h"
#include "taskapi/Resources.h"

std::optional<CString> ModelKeyPath(const CString& productCode) {
  CString supportKey;
  if (!LoadResourceString(IDS_SUPPORT_KEY, supportKey)) return std::nullopt;
  CString path;
  path.Format("%s\\%s", supportKey.GetString(), productCode.GetString());
  return path;
}

std::optional<DWORD> ReadModelValue(const CString& modelKey, const char* valueName) {
  try {
    CRegistry registry;
    registry.Open(HKEY_LOCAL_MACHINE, modelKey, 0, KEY_QUERY_VALUE);
    DWORD value = 0;
    // Tells the query that four bytes fit, so a longer value fails and yields nothing.
    DWORD size = sizeof value;
    registry.QueryValue(reinterpret_cast<BYTE*>(&value), &size, nullptr, valueName);
    // Closed inside the try block, so a failing close also gives nothing, instead of being
    // reported by the destructor.
    registry.Close();
    return value;
  } catch (const CRegistryException&) {
    return std::nullopt;
  }
}

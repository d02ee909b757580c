/*
 * Wraps the Win32 registry calls, passing their results through Check, which records them and
 * throws on failure.
 */
#include "taskapi/Registry.h"

#include "taskapi/RegistryException.h"

CRegistry::~CRegistry() {
  if (!isOpen) return;
  try {
    Close();
  } catch (const CRegistryException& e) {
    // Caught here because an exception leaving a destructor would end the program.
    e.ReportError();
  }
}

void CRegistry::Check(LONG result) {
  lastResult = result;
  if (result != static_cast<LONG>(ERROR_SUCCESS)) throw CRegistryException(result);
}

void CRegistry::Open(HKEY parent, LPCSTR subKey, DWORD options, REGSAM sam) {
  if (isOpen) Close();
  // Opened into a local, so a failed open leaves the object closed.
  HKEY opened = nullptr;
  Check(RegOpenKeyExA(parent, subKey, options, sam, &opened));
  key = opened;
  isOpen = TRUE;
}

void CRegistry::QueryValue(BYTE* data, DWORD* size, DWORD* type, LPCSTR name) {
  Check(RegQueryValueExA(key, name, nullptr, type, data, size));
}

void CRegistry::Close() {
  if (!isOpen) {
    lastResult = ERROR_SUCCESS;
    return;
  }
  // Both calls run and the state is cleared before Check can throw, so the destructor does not
  // close twice. A flush error wins.
  const LONG flushed = RegFlushKey(key);
  const LONG closed = RegCloseKey(key);
  isOpen = FALSE;
  key = nullptr;
  Check(flushed != static_cast<LONG>(ERROR_SUCCESS) ? flushed : closed);
}

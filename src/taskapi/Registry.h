// CRegistry: one open registry key. Every failing call keeps its Win32 result and throws
// CRegistryException with it.
#pragma once

#include "platform/registry.h"
#include "platform/types.h"

class CRegistry {
 public:
  CRegistry() = default;
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;
  // Closes an open key; a failure to close is reported (standard error), not thrown.
  virtual ~CRegistry();

  // Closes an open key first.
  virtual void Open(HKEY parent, LPCSTR subKey, DWORD options, REGSAM sam);
  // The registry type of the value is not checked; type may be null.
  virtual void QueryValue(BYTE* data, DWORD* size, DWORD* type, LPCSTR name);
  // Flushes and closes; on a key that is not open it only clears the last result.
  virtual void Close();
  virtual LONG GetLastResult() const { return lastResult; }

 private:
  void Check(LONG result);

  BOOL isOpen = FALSE;
  HKEY key = nullptr;
  LONG lastResult = ERROR_SUCCESS;
};

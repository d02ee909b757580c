// CRegistryException: a failed registry call of CRegistry, with its Win32 result.
#pragma once

#include <string>

#include "platform/exceptions.h"
#include "platform/types.h"

class CRegistryException : public CException {
 public:
  explicit CRegistryException(LONG errorCode) noexcept : errorCode(errorCode) {}

  // The system's text for errorCode; FALSE when the system has none.
  BOOL GetErrorMessage(std::string* message) const override;
  // The same text cut to maxChars - 1 characters and a terminating zero.
  BOOL GetErrorMessage(char* buffer, UINT maxChars) const;
  // Shows the error: one line on standard error, in place of a message box.
  void ReportError(UINT type = 0, UINT helpId = 0) const;

  LONG errorCode;
};

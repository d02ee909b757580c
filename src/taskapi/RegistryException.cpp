/*
 * Turns a stored Win32 error code into text for a caller or for standard error.
 */
#include "taskapi/RegistryException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/messages.h"

BOOL CRegistryException::GetErrorMessage(std::string* message) const {
  std::string text;
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                      static_cast<DWORD>(errorCode), LANG_USER_DEFAULT, &text, 0, nullptr);
  // message may be null when only the result matters; without a system text it is set to empty.
  if (message) *message = length ? text : std::string();
  return length ? TRUE : FALSE;
}

BOOL CRegistryException::GetErrorMessage(char* buffer, UINT maxChars) const {
  std::string text;
  const BOOL found = GetErrorMessage(&text);
  if (buffer && maxChars > 0) {
    // With maxChars 5, "Access" becomes "Acce". Zero is excluded above, since 0 - 1 would wrap to
    // a huge length.
    const std::size_t n = std::min<std::size_t>(text.size(), maxChars - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return found;
}

void CRegistryException::ReportError(UINT, UINT) const {
  std::string text;
  // The result is not needed: without a text, the line still shows the code.
  GetErrorMessage(&text);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::fprintf(stderr, "Registry Error - Error Code: %d - Description: %s\n", static_cast<int>(errorCode),
               text.c_str());
}

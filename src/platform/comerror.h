// _com_error: the exception of the COM smart-pointer wrappers, an HRESULT with the error
// object (if any) that described it.
#pragma once

#include <string>
#include <utility>

#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "platform/guid.h"
#include "platform/unknown.h"

class _com_error {
 public:
  explicit _com_error(HRESULT hr, tsl::com::ComPtr<IErrorInfo> errorInfo = nullptr) noexcept
      : hr_(hr), errorInfo_(std::move(errorInfo)) {}

  HRESULT Error() const noexcept { return hr_; }
  tsl::com::ComPtr<IErrorInfo> ErrorInfo() const noexcept { return errorInfo_; }

  // What the error object says; the null text, GUID_NULL and 0 without one.
  _bstr_t Description() const;
  _bstr_t Source() const;
  _bstr_t HelpFile() const;
  DWORD HelpContext() const;
  ::GUID GUID() const;

  // The system's message text for the HRESULT without its trailing line break, else
  // "Unknown error 0x%08X".
  std::string ErrorMessage() const;

 private:
  HRESULT hr_;
  tsl::com::ComPtr<IErrorInfo> errorInfo_;
};

// Throws _com_error(hr) without an error object.
[[noreturn]] void _com_issue_error(HRESULT hr);

// Throws _com_error(hr), taking over the calling thread's error object when `object` says
// (ISupportErrorInfo) that its interface `iid` leaves one.
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid);

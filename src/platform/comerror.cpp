/*
 * Answers queries on a caught _com_error and throws the exception. The descriptive getters ask the
 * stored error object afresh on each call, while the message text comes from the HRESULT alone.
 * The two throwing functions differ in whether the thread's error object may be attached first.
 */
#include "platform/comerror.h"

#include <cstdio>

#include "platform/messages.h"

namespace {

_bstr_t Text(const tsl::com::ComPtr<IErrorInfo>& info, HRESULT (IErrorInfo::*get)(BSTR*)) {
  // Keeps its initial state when there is no error object; the getter's HRESULT is not looked at.
  BSTR text;
  if (info) ((*info).*get)(&text);
  return _bstr_t(std::move(text));
}

}  // namespace

_bstr_t _com_error::Description() const { return Text(errorInfo_, &IErrorInfo::GetDescription); }
_bstr_t _com_error::Source() const { return Text(errorInfo_, &IErrorInfo::GetSource); }
_bstr_t _com_error::HelpFile() const { return Text(errorInfo_, &IErrorInfo::GetHelpFile); }

DWORD _com_error::HelpContext() const {
  DWORD context = 0;
  if (errorInfo_) errorInfo_->GetHelpContext(&context);
  return context;
}

::GUID _com_error::GUID() const {
  ::GUID guid = GUID_NULL;
  if (errorInfo_) errorInfo_->GetGUID(&guid);
  return guid;
}

std::string _com_error::ErrorMessage() const {
  std::string text = SystemMessageText(static_cast<DWORD>(hr_));
  if (text.empty()) {
    // The fallback text takes 24 characters and a terminator, so it fits.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X", static_cast<unsigned>(hr_));
    return buffer;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }

void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid) {
  tsl::com::ComPtr<IErrorInfo> info;
  if (object != nullptr) {
    const auto support = tsl::com::ComPtr<IUnknown>(object).As<ISupportErrorInfo>();
    // S_FALSE is a success code too but means "no", hence the comparison with S_OK.
    if (support && support->InterfaceSupportsErrorInfo(iid) == S_OK) GetErrorInfo(0, &info);
  }
  throw _com_error(hr, std::move(info));
}

#include "com/ErrorReport.h"

#include <new>
#include <string>

#include "taskapi/CancelException.h"
#include "taskapi/HRException.h"
#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "tsleng/ITSLEngine.h"
#include "tsleng/TSLEngineIds.h"

namespace {

// The component's own texts, for the codes the system has no text for.
std::string OwnText(HRESULT hr) {
  switch (hr) {
    case TSL_E_PHONE_NOT_ATTACHED: return kTextPhoneNotAttached;
    case TSL_E_NO_DATA: return kTextNoData;
    case TSL_E_NOT_ENGINE_ITEM: return kTextNotEngineItem;
    default: return "(Error message was not available.)";
  }
}

void Describe(HRESULT hr, DWORD messageId) {
  std::string text;
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, messageId,
                     LANG_USER_DEFAULT, &text, 0, nullptr) == 0) {
    text = OwnText(hr);
  }
  tsl::com::ComPtr<ICreateErrorInfo> info;
  if (FAILED(CreateErrorInfo(&info))) return;
  BSTR source;
  ProgIDFromCLSID(CLSID_TSLEngine, &source);  // stays null for a class that is not registered
  info->SetGUID(IID_ITSLEngine);
  info->SetSource(source.IsNull() ? nullptr : source.c_str());
  info->SetDescription(Utf8ToUtf16(text).c_str());
  SetErrorInfo(0, info.As<IErrorInfo>().Get());
}

HRESULT Report(HRESULT hr, DWORD messageId) noexcept {
  try {
    Describe(hr, messageId);
  } catch (...) {
    // Out of memory while describing: the caller still gets its HRESULT.
  }
  return hr;
}

// A failure that was never described: the thread's last Win32 error, if it has one.
HRESULT ReportUnexpected() noexcept {
  const HRESULT hr = ReportWin32Error(static_cast<LONG>(GetLastError()));
  return FAILED(hr) ? hr : ReportError(E_UNEXPECTED);
}

}  // namespace

HRESULT ReportError(HRESULT hr) noexcept { return Report(hr, static_cast<DWORD>(hr)); }

HRESULT ReportWin32Error(LONG code) noexcept {
  const HRESULT hr = code <= 0 ? static_cast<HRESULT>(code) : HRESULT_FROM_WIN32(static_cast<DWORD>(code));
  return Report(hr, static_cast<DWORD>(code));
}

HRESULT ReportCurrentException(bool inWorker) noexcept {
  try {
    throw;
  } catch (const CHRException& e) {
    return ReportError(e.Error());
  } catch (const CMemoryException&) {
    return ReportError(E_OUTOFMEMORY);
  } catch (const std::bad_alloc&) {  // the standard library's out-of-memory condition
    return ReportError(E_OUTOFMEMORY);
  } catch (const CFileException& e) {
    // A file exception without a known system error must not pass for a success.
    const HRESULT hr = ReportWin32Error(e.m_lOsError);
    return FAILED(hr) ? hr : ReportUnexpected();
  } catch (const CCancelException&) {
    return inWorker ? ReportError(E_ABORT) : ReportUnexpected();
  } catch (...) {
    return ReportUnexpected();
  }
}

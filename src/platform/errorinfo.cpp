/*
 * Keeps the error description that accompanies a failing HRESULT. One class serves both sides: the
 * code that fails fills the object through ICreateErrorInfo, and the code that handles the failure
 * reads it through IErrorInfo. SetErrorInfo parks an object in a thread-local slot and
 * GetErrorInfo takes it out again, so a report is fetched on the thread that set it.
 */
#include "platform/errorinfo.h"

#include <mutex>
#include <new>

namespace {

// An error object may be read on another thread than the one that filled it (an event sink
// gets it from a worker), hence the lock.
class ErrorObject final : public tsl::com::Object<IErrorInfo, ICreateErrorInfo> {
 public:
  HRESULT GetGUID(GUID* guid) override { return Get(guid, guid_); }
  HRESULT GetSource(BSTR* source) override { return Get(source, source_); }
  HRESULT GetDescription(BSTR* description) override { return Get(description, description_); }
  HRESULT GetHelpFile(BSTR* helpFile) override { return Get(helpFile, helpFile_); }
  HRESULT GetHelpContext(DWORD* helpContext) override { return Get(helpContext, helpContext_); }

  HRESULT SetGUID(REFGUID guid) override { return Set(guid_, guid); }
  HRESULT SetSource(const char16_t* source) override { return Set(source_, BSTR(source)); }
  HRESULT SetDescription(const char16_t* description) override { return Set(description_, BSTR(description)); }
  HRESULT SetHelpFile(const char16_t* helpFile) override { return Set(helpFile_, BSTR(helpFile)); }
  HRESULT SetHelpContext(DWORD helpContext) override { return Set(helpContext_, helpContext); }

 private:
  // The copy is made while the lock is held, so a reader never gets a value that a setter has only
  // half written.
  template <class T>
  HRESULT Get(T* out, const T& field) {
    if (out == nullptr) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    *out = field;
    return S_OK;
  }
  // The value arrives already built, so only the move into the field happens under the lock.
  template <class T>
  HRESULT Set(T& field, T value) {
    std::lock_guard lock(mutex_);
    field = std::move(value);
    return S_OK;
  }

  std::mutex mutex_;
  GUID guid_ = GUID_NULL;
  BSTR source_;
  BSTR description_;
  BSTR helpFile_;
  DWORD helpContext_ = 0;
};

thread_local tsl::com::ComPtr<IErrorInfo> currentErrorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo) {
  if (errorInfo == nullptr) return E_INVALIDARG;
  *errorInfo = nullptr;
  // Allocation failure is turned into an HRESULT here, with the result already null.
  try {
    *errorInfo = tsl::com::MakeObject<ErrorObject>().Detach();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* errorInfo) {
  currentErrorInfo = errorInfo;
  return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** errorInfo) {
  // Detach empties the slot, so a second call with no SetErrorInfo between them gives S_FALSE.
  if (errorInfo == nullptr) return E_INVALIDARG;
  *errorInfo = currentErrorInfo.Detach();
  return *errorInfo != nullptr ? S_OK : S_FALSE;
}

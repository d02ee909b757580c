/*
 * Creates each service on first request and returns the held pointer afterwards. The slot is
 * filled last, so after a failure the next request starts again.
 */
#include "taskapi/QclServiceCache.h"

#include "platform/com.h"

IUnknown* CQclServiceCache::Service(QclSlot slot) {
  // Slot values start at 1, so slot 1 is element 0; at() throws for a value outside the table.
  tsl::com::ComPtr<IUnknown>& held = slots_.at(static_cast<std::size_t>(static_cast<int>(slot) - 1));
  if (held) return held.Get();
  const QclServiceInfo& info = QclService(slot);
  CLSID clsid = info.clsid;
  if (info.progId != nullptr) {
    if (const HRESULT hr = CLSIDFromProgID(info.progId, &clsid); FAILED(hr)) _com_issue_error(hr);
  }
  tsl::com::ComPtr<IUnknown> object;
  if (const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object));
      FAILED(hr))
    _com_issue_error(hr);
  if (const HRESULT hr = OleRun(object.Get()); FAILED(hr)) _com_issue_error(hr);
  // The reference QueryInterface adds passes to the slot through Attach.
  void* raw = nullptr;
  if (const HRESULT hr = object->QueryInterface(info.iid, &raw); FAILED(hr)) _com_issue_error(hr);
  // Every QCL interface derives from IUnknown alone, so its pointer is also its IUnknown.
  held.Attach(static_cast<IUnknown*>(raw));
  return held.Get();
}

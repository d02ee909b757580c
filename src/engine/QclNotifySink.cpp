/*
 * Passes device notifications to the listener on the calling thread and turns exceptions into
 * result codes.
 */
#include "engine/QclNotifySink.h"

#include <new>

#include "taskapi/HRException.h"

namespace {

// Exceptions never cross back into the connection library's thread.
template <class Call>
HRESULT Deliver(Call call) {
  try {
    call();
  } catch (const CHRException& e) {
    // The listener's own error code is kept; other exceptions except bad_alloc become
    // E_UNEXPECTED.
    return e.Error();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
  return S_OK;
}

}  // namespace

HRESULT CQclNotifySink::OnPhoneAttached(const BSTR& productCode) {
  return Deliver([&] { listener->OnPhoneAttached(productCode); });
}

HRESULT CQclNotifySink::OnPhoneRemoved() {
  return Deliver([&] { listener->OnPhoneRemoved(); });
}

#include "engine/QclNotifySink.h"

#include "engine/HRException.h"

// Exceptions never cross back into the connection library's thread.
HRESULT CQclNotifySink::OnPhoneAttached(const BSTR& productCode) {
  try {
    listener->OnPhoneAttached(productCode);
  } catch (const CHRException& e) {
    return e.Error();
  }
  return S_OK;
}

HRESULT CQclNotifySink::OnPhoneRemoved() {
  try {
    listener->OnPhoneRemoved();
  } catch (const CHRException& e) {
    return e.Error();
  }
  return S_OK;
}

#include "qclsim/WapBearer.h"

namespace tsl::qclsim {

HRESULT CWapBearer::QueryInterface(REFIID iid, void** out) {
  // Each detail interface belongs to its bearer types; the others are not there.
  const bool detail = iid == IID_IQclWapBearerType0 || iid == IID_IQclWapBearerType14 ||
                      iid == IID_IQclWapBearerType2 || iid == IID_IQclWapBearerType3;
  const bool own = (iid == IID_IQclWapBearerType0 && type_ == 0) ||
                   (iid == IID_IQclWapBearerType14 && (type_ == 1 || type_ == 4)) ||
                   (iid == IID_IQclWapBearerType2 && type_ == 2) || (iid == IID_IQclWapBearerType3 && type_ == 3);
  if (detail && !own) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return CValueObject::QueryInterface(iid, out);
}

}  // namespace tsl::qclsim

/*
 * Decides which interfaces a bearer copy answers, by its bearer type, and lists the operation
 * names that the accessors in WapBearer.h pass to their helpers.
 */
#include "qclsim/WapBearer.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "WapBearer.GetDestAddress",
    "WapBearer.SetDestAddress",
    "WapBearer.GetGatewayAddress",
    "WapBearer.SetGatewayAddress",
    "WapBearer.GetUserName",
    "WapBearer.SetUserName",
    "WapBearer.GetPassword",
    "WapBearer.SetPassword",
    "WapBearer.GetAuthType",
    "WapBearer.SetAuthType",
    "WapBearer.GetDataCallType",
    "WapBearer.SetDataCallType",
    "WapBearer.GetAnalogCallSpeed",
    "WapBearer.SetAnalogCallSpeed",
    "WapBearer.GetIsdnCallSpeed",
    "WapBearer.SetIsdnCallSpeed",
    "WapBearer.GetLoginType",
    "WapBearer.SetLoginType",
    "WapBearer.GetPostDialWindow",
    "WapBearer.SetPostDialWindow",
    "WapBearer.GetContextOpenType",
    "WapBearer.SetContextOpenType",
    "WapBearer.GetDestAddressType",
    "WapBearer.SetDestAddressType",
    "WapBearer.GetAdapterError",
};
}  // namespace

HRESULT CWapBearer::QueryInterface(REFIID iid, void** out) {
  // Each detail interface belongs to its bearer types; the others are not there.
  const bool detail = iid == IID_IQclWapBearerType0 || iid == IID_IQclWapBearerType14 ||
                      iid == IID_IQclWapBearerType2 || iid == IID_IQclWapBearerType3;
  // Types 1 and 4 share one detail interface: a type 4 copy answers IID_IQclWapBearerType14 and
  // refuses the other three. Type 5 matches no case, so all four are refused.
  const bool own = (iid == IID_IQclWapBearerType0 && type_ == 0) ||
                   (iid == IID_IQclWapBearerType14 && (type_ == 1 || type_ == 4)) ||
                   (iid == IID_IQclWapBearerType2 && type_ == 2) || (iid == IID_IQclWapBearerType3 && type_ == 3);
  // Must come before the base call, because the class lists all four detail interfaces as its own
  // whatever the type. The out pointer is cleared so that the caller holds no stale pointer after
  // the refusal.
  if (detail && !own) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return CValueObject::QueryInterface(iid, out);
}

}  // namespace tsl::qclsim

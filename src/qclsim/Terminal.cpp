/*
 * Answers two questions about the attached phone straight from its state: the identifier from the
 * identity section, the network type from the connection section. A failed call is reported before
 * a null pointer.
 */
#include "qclsim/Terminal.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "Terminal.GetIdentifier",
    "Terminal.GetNetworkType",
};
}  // namespace

HRESULT CTerminal::GetIdentifier(BSTR* identifier) {
  CCall call = Enter("Terminal.GetIdentifier", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  if (identifier == nullptr) return E_POINTER;
  *identifier = BSTR(Utf8ToUtf16(call.Phone().Get<CIdentitySection>().phoneId));
  return S_OK;
}

HRESULT CTerminal::GetNetworkType(LONG* networkType) {
  // The default, Needs::Phone, lets first-generation phones answer too.
  CCall call = Enter("Terminal.GetNetworkType");
  if (call.Failed()) return call.Result();
  if (networkType == nullptr) return E_POINTER;
  *networkType = call.Phone().Get<CConnectionSection>().networkType;
  return S_OK;
}

}  // namespace tsl::qclsim

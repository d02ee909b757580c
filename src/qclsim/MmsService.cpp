#include "qclsim/MmsService.h"

#include "qclsim/OperationTable.h"
#include "qclsim/MmsSettings.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "MmsService.GetSettings",
    "MmsService.PutSettings",
};
}  // namespace

HRESULT CMmsService::GetSettings(IQclMmsSettings** settings) {
  CCall call = Enter("MmsService.GetSettings", Needs::CurrentModel);
  if (settings == nullptr) return E_POINTER;
  *settings = nullptr;
  if (call.Failed()) return call.Result();
  *settings = tsl::com::MakeObject<CMmsSettings>(call.Phone().Get<CMmsSection>().values).Detach();
  return S_OK;
}

HRESULT CMmsService::PutSettings(IQclMmsSettings* settings) {
  CCall call = Enter("MmsService.PutSettings", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  const auto* ours = dynamic_cast<const CMmsSettings*>(settings);
  if (ours == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  call.Phone().Get<CMmsSection>().Store(ours->Values());
  return call.Changed();
}

}  // namespace tsl::qclsim

#include "qclsim/CallerGroupMask.h"

#include "qclsim/OperationTable.h"
#include "qclsim/ProfileObject.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "CallerGroupMask.GetMask",
    "CallerGroupMask.PutMask",
};
}  // namespace

HRESULT CCallerGroupMask::GetMask(SHORT* mask) {
  CCall call = Enter("CallerGroupMask.GetMask", Needs::Nothing);
  return Answer(call, mask, [&] { return profile_->Mask(); });
}

HRESULT CCallerGroupMask::PutMask(SHORT mask) {
  CCall call = Enter("CallerGroupMask.PutMask", Needs::Nothing);
  if (call.Failed()) return call.Result();
  if (!kMasks.Holds(mask)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  profile_->Mask() = mask;
  return S_OK;
}

}  // namespace tsl::qclsim

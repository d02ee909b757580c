/*
 * Reads and writes the mask held in the profile object itself, so a change shows there at once.
 */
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

HRESULT CCallerGroupMask::GetMask(SHORT* mask) { return GetValue("CallerGroupMask.GetMask", mask, profile_->Mask()); }

HRESULT CCallerGroupMask::PutMask(SHORT mask) {
  // A mask outside kMasks is flagged to PutValueIf by its last argument.
  return PutValueIf("CallerGroupMask.PutMask", profile_->Mask(), mask, kMasks.Holds(mask));
}

}  // namespace tsl::qclsim

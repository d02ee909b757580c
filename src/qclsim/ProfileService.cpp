/*
 * Hands out the phone's profiles by index as separate copies and stores a copy back, so an edited
 * profile reaches the phone's section through WriteProfile.
 */
#include "qclsim/ProfileService.h"

#include "qclsim/OperationTable.h"
#include "qclsim/ProfileObject.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "ProfileService.ReadProfile",
    "ProfileService.WriteProfile",
};
}  // namespace

HRESULT CProfileService::ReadProfile(LONG index, IQclProfile** profile) {
  CCall call = Enter("ProfileService.ReadProfile", Needs::CurrentModel);
  // Cleared before the failure check, so a refused or faulted call leaves null in the caller's
  // pointer.
  if (!ClearOut(profile)) return E_POINTER;
  if (call.Failed()) return call.Result();
  const ProfileData* found = call.Phone().Get<CProfileSection>().Find(index);
  if (found == nullptr) return call.Fail(QCL_ERROR_NO_SUCH_PROFILE);
  *profile = tsl::com::MakeObject<CProfileObject>(index, *found).Detach();
  return S_OK;
}

HRESULT CProfileService::WriteProfile(IQclProfile* profile) {
  CCall call = Enter("ProfileService.WriteProfile", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  // Only a profile this phone handed out, back to its own index.
  const auto* ours = dynamic_cast<const CProfileObject*>(profile);
  // A null profile also ends here, since the cast of null gives null.
  if (ours == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  call.Phone().Get<CProfileSection>().Store(ours->Index(), ours->Data());
  return call.Changed();
}

}  // namespace tsl::qclsim

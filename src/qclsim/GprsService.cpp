#include "qclsim/GprsService.h"

#include "qclsim/AdvancedSections.h"
#include "qclsim/GprsGroup.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "GprsService.StoreGroup",
    "GprsService.GetGroup",
    "GprsService.SetActiveGroup",
    "GprsService.GetActiveGroup",
    "GprsService.GetAdapterError",
    "GprsGroup.GetAccessPointName",
    "GprsGroup.SetAccessPointName",
    "GprsGroup.GetSetName",
    "GprsGroup.SetSetName",
    "GprsGroup.GetActiveSetValue",
    "GprsGroup.SetActiveSetValue",
    "GprsGroup.GetAdapterError",
};
CGprsSection& Gprs(CCall& call) { return call.Phone().Get<CGprsSection>(); }

// Both callers have checked `group` for null by now. Detach passes the new object's reference on
// to the caller.
HRESULT HandOut(CCall& call, const GprsGroupData& data, IQclGprsGroup** group) {
  *group = tsl::com::MakeObject<CGprsGroup>(data).Detach();
  return call.Result();
}
}  // namespace

HRESULT CGprsService::StoreGroup(LONG index, IQclGprsGroup* group) {
  CCall call = Enter("GprsService.StoreGroup");
  if (call.Failed()) return call.Result();
  auto* source = dynamic_cast<CGprsGroup*>(group);
  if (source == nullptr) return E_POINTER;
  if (index < 0 || index >= static_cast<LONG>(Gprs(call).groups.size())) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT);
  Gprs(call).groups[index] = source->Data();
  return call.Changed();
}

HRESULT CGprsService::GetGroup(LONG index, IQclGprsGroup** group) {
  CCall call = Enter("GprsService.GetGroup");
  // This check must precede the write of null below, which leaves the caller with a null group on
  // every later failure.
  if (group == nullptr) return E_POINTER;
  *group = nullptr;
  if (call.Failed()) return call.Result();
  if (index < 0 || index >= static_cast<LONG>(Gprs(call).groups.size())) return call.Fail(QCL_ERROR_GPRS_NO_SUCH_GROUP);
  return HandOut(call, Gprs(call).groups[index], group);
}

HRESULT CGprsService::SetActiveGroup(IQclGprsGroup* group) {
  CCall call = Enter("GprsService.SetActiveGroup");
  if (call.Failed()) return call.Result();
  auto* source = dynamic_cast<CGprsGroup*>(group);
  if (source == nullptr) return E_POINTER;
  Gprs(call).active = source->Data();
  Gprs(call).MarkPresent();
  return call.Changed();
}

HRESULT CGprsService::GetActiveGroup(IQclGprsGroup** group) {
  CCall call = Enter("GprsService.GetActiveGroup");
  if (group == nullptr) return E_POINTER;
  *group = nullptr;
  if (call.Failed()) return call.Result();
  return HandOut(call, Gprs(call).active, group);
}

HRESULT CGprsService::GetAdapterError(LONG* error) { return AdapterError("GprsService.GetAdapterError", error); }

}  // namespace tsl::qclsim

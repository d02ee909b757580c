/*
 * Gives a client one caller group to read and edit as a private copy. Setters change data_ alone
 * and never mark the phone as changed; the edits reach it only when WriteCallerGroup takes Data.
 * No operation here needs a phone state, as each enters with Needs::Nothing, yet a call can still
 * come back failed, and then the group stays as it was.
 */
#include "qclsim/CallerGroup.h"

#include "qclsim/Icon.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "CallerGroup.GetId",
    "CallerGroup.SetId",
    "CallerGroup.GetName",
    "CallerGroup.SetName",
    "CallerGroup.GetRingingTone",
    "CallerGroup.SetRingingTone",
    "CallerGroup.GetIconActive",
    "CallerGroup.SetIconActive",
    "CallerGroup.GetIcon",
    "CallerGroup.SetIcon",
    "CallerGroup.GetVibra",
    "CallerGroup.SetVibra",
    "CallerGroup.GetAdapterError",
};
}  // namespace

HRESULT CCallerGroup::GetId(LONG* id) {
  CCall call = Enter("CallerGroup.GetId", Needs::Nothing);
  return Answer(call, id, [&] { return id_; });
}

// The number is fixed when the object is made. Setting the same number succeeds, so a client may
// copy all properties back, but any other is refused: a group with id 3 accepts 3 and rejects 4.
HRESULT CCallerGroup::SetId(LONG id) {
  CCall call = Enter("CallerGroup.SetId", Needs::Nothing);
  if (call.Failed()) return call.Result();
  return id == id_ ? S_OK : call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
}

HRESULT CCallerGroup::GetName(BSTR* name) {
  CCall call = Enter("CallerGroup.GetName", Needs::Nothing);
  return Answer(call, name, [&] { return BSTR(data_.name); });
}

HRESULT CCallerGroup::SetName(const BSTR& name) {
  CCall call = Enter("CallerGroup.SetName", Needs::Nothing);
  if (call.Failed()) return call.Result();
  data_.name = name.str();
  return S_OK;
}

HRESULT CCallerGroup::GetRingingTone(LONG* tone) {
  CCall call = Enter("CallerGroup.GetRingingTone", Needs::Nothing);
  return Answer(call, tone, [&] { return data_.ringingTone; });
}

// The setter takes a SHORT while the getter answers with a LONG, so only -32768 to 32767 can be
// set through this interface.
HRESULT CCallerGroup::SetRingingTone(SHORT tone) {
  CCall call = Enter("CallerGroup.SetRingingTone", Needs::Nothing);
  if (call.Failed()) return call.Result();
  data_.ringingTone = tone;
  return S_OK;
}

HRESULT CCallerGroup::GetIconActive(VARIANT_BOOL* active) {
  CCall call = Enter("CallerGroup.GetIconActive", Needs::Nothing);
  return Answer(call, active, [&] { return data_.iconActive ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT CCallerGroup::SetIconActive(VARIANT_BOOL active) {
  CCall call = Enter("CallerGroup.SetIconActive", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // Any nonzero value counts as true, so a client that passes 1 reads back VARIANT_TRUE, which is
  // -1.
  data_.iconActive = active != VARIANT_FALSE;
  return S_OK;
}

// Each call makes a new icon object from the group's icon data. Detach hands its reference to the
// caller, who must release it.
HRESULT CCallerGroup::GetIcon(IQclIcon** icon) {
  CCall call = Enter("CallerGroup.GetIcon", Needs::Nothing);
  if (icon == nullptr) return E_POINTER;
  *icon = nullptr;
  // The result is already null here, so a failed call leaves the caller nothing to release.
  if (call.Failed()) return call.Result();
  *icon = tsl::com::MakeObject<CIcon>(data_.icon).Detach();
  return S_OK;
}

HRESULT CCallerGroup::SetIcon(IQclIcon* icon) {
  CCall call = Enter("CallerGroup.SetIcon", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // Only a CIcon exposes its data through Data, so a null pointer or a foreign implementation
  // yields null here and is refused.
  const auto* ours = dynamic_cast<const CIcon*>(icon);
  if (ours == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  // The group takes over the icon's data and keeps no reference to the icon object.
  data_.icon = ours->Data();
  return S_OK;
}

HRESULT CCallerGroup::GetVibra(LONG* vibra) {
  CCall call = Enter("CallerGroup.GetVibra", Needs::Nothing);
  return Answer(call, vibra, [&] { return data_.vibra; });
}

HRESULT CCallerGroup::SetVibra(LONG vibra) {
  CCall call = Enter("CallerGroup.SetVibra", Needs::Nothing);
  if (call.Failed()) return call.Result();
  data_.vibra = vibra;
  return S_OK;
}

HRESULT CCallerGroup::GetAdapterError(LONG* error) { return AdapterError("CallerGroup.GetAdapterError", error); }

}  // namespace tsl::qclsim

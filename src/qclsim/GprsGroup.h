// A copy of one GPRS setting group (or of the active group).
#pragma once

#include "qcl/QclGprs.h"
#include "qclsim/AdvancedSections.h"
#include "qclsim/ValueObject.h"

namespace tsl::qclsim {

// The object owns its data, so the setters change this copy alone. The phone's section takes it
// over when CGprsService::StoreGroup or SetActiveGroup copies Data() into it.
class CGprsGroup final : public CValueObject<IQclGprsGroup> {
 public:
  explicit CGprsGroup(GprsGroupData data) : data_(std::move(data)) {}
  // The reference points into this object and is good only while the object lives; the service
  // copies from it at once.
  const GprsGroupData& Data() const { return data_; }

  // Getters pass the out pointer before the field, setters the field before the new value. The
  // operation names also stand in kOperations in GprsService.cpp, so keep the two in step.
  HRESULT GetAccessPointName(BSTR* v) override { return GetText("GprsGroup.GetAccessPointName", v, data_.accessPointName); }
  HRESULT SetAccessPointName(const BSTR& v) override { return PutText("GprsGroup.SetAccessPointName", data_.accessPointName, v); }
  HRESULT GetSetName(BSTR* v) override { return GetText("GprsGroup.GetSetName", v, data_.setName); }
  HRESULT SetSetName(const BSTR& v) override { return PutText("GprsGroup.SetSetName", data_.setName, v); }
  HRESULT GetActiveSetValue(BYTE* v) override { return GetValue("GprsGroup.GetActiveSetValue", v, data_.activeSetValue); }
  HRESULT SetActiveSetValue(BYTE v) override { return PutValue("GprsGroup.SetActiveSetValue", data_.activeSetValue, v); }
  HRESULT GetAdapterError(LONG* error) override { return AdapterError("GprsGroup.GetAdapterError", error); }

 private:
  GprsGroupData data_;
};

}  // namespace tsl::qclsim

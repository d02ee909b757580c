// A copy of one WAP setting group's values, as the WAP service hands it out and takes it back.
#pragma once

#include "qcl/QclWap.h"
#include "qclsim/AdvancedSections.h"
#include "qclsim/ValueObject.h"

namespace tsl::qclsim {

// Carries a setting group's own values between the client and the phone.
// CWapService::GetSettingGroup builds it, and StoreSettingGroup replaces the values of the chosen
// group with it. The copy does not record which group it came from, so one fetched from group 0
// can be stored into group 2, which then takes over its settings but keeps its own bearers.
class CWapSettingGroup final : public CValueObject<IQclWapSettingGroup> {
 public:
  // Does not drop bearers itself: GetSettingGroup clears them before it passes the data in.
  explicit CWapSettingGroup(WapGroupData data) : data_(std::move(data)) {}
  // StoreSettingGroup takes all of these values, so a field left untouched here still overwrites
  // what the phone has by then.
  const WapGroupData& Data() const { return data_; }

  // The operation names of this class are listed in kOperations in WapService.cpp, so a new
  // accessor's name belongs there as well.
  HRESULT GetName(BSTR* v) override { return GetText("WapSettingGroup.GetName", v, data_.name); }
  HRESULT SetName(const BSTR& v) override { return PutText("WapSettingGroup.SetName", data_.name, v); }
  HRESULT GetHomepage(BSTR* v) override { return GetText("WapSettingGroup.GetHomepage", v, data_.homepage); }
  HRESULT SetHomepage(const BSTR& v) override { return PutText("WapSettingGroup.SetHomepage", data_.homepage, v); }
  HRESULT GetSessionSecurity(LONG* v) override { return GetValue("WapSettingGroup.GetSessionSecurity", v, data_.sessionSecurity); }
  HRESULT SetSessionSecurity(LONG v) override { return PutValue("WapSettingGroup.SetSessionSecurity", data_.sessionSecurity, v); }
  HRESULT GetSessionType(LONG* v) override { return GetValue("WapSettingGroup.GetSessionType", v, data_.sessionType); }
  HRESULT SetSessionType(LONG v) override { return PutValue("WapSettingGroup.SetSessionType", data_.sessionType, v); }
  HRESULT GetBearerType(LONG* v) override { return GetValue("WapSettingGroup.GetBearerType", v, data_.bearerType); }
  // Changes the value in the copy only; no bearer entry is added or removed, here or when the
  // group is stored.
  HRESULT SetBearerType(LONG v) override { return PutValue("WapSettingGroup.SetBearerType", data_.bearerType, v); }
  HRESULT GetActiveClBearer(BYTE* v) override { return GetValue("WapSettingGroup.GetActiveClBearer", v, data_.activeClBearer); }
  HRESULT SetActiveClBearer(BYTE v) override { return PutValue("WapSettingGroup.SetActiveClBearer", data_.activeClBearer, v); }
  HRESULT GetActiveCoBearer(BYTE* v) override { return GetValue("WapSettingGroup.GetActiveCoBearer", v, data_.activeCoBearer); }
  HRESULT SetActiveCoBearer(BYTE v) override { return PutValue("WapSettingGroup.SetActiveCoBearer", data_.activeCoBearer, v); }
  HRESULT GetStatus(LONG* v) override { return GetValue("WapSettingGroup.GetStatus", v, data_.status); }
  HRESULT SetStatus(LONG v) override { return PutValue("WapSettingGroup.SetStatus", data_.status, v); }
  HRESULT GetAdapterError(LONG* error) override { return AdapterError("WapSettingGroup.GetAdapterError", error); }

 private:
  WapGroupData data_;  // without its bearers: they stay on the phone
};

}  // namespace tsl::qclsim

// What the settings classes do around a QCL call besides the shared helpers of QclCalls.h:
// report a call that should have handed out an object but did not, and get and store a setting.
#pragma once

#include "items/QclCalls.h"
#include "platform/types.h"
#include "qcl/QclPhonebook.h"
#include "qcl/QclSettings.h"
#include "taskapi/TaskContext.h"

// True when the call succeeded with an object. Otherwise its failure is reported for pit; a
// success without an object is a broken service and is reported as E_POINTER.
inline bool GotObjectOrReport(CTaskContext& ctx, HRESULT hr, bool received, int pit) {
  if (SUCCEEDED(hr) && received) return true;
  ctx.ReportFailure(FAILED(hr) ? hr : E_POINTER, pit);
  return false;
}

// The setting with that number from the settings service, or null once the failure is
// reported for pit.
inline tsl::com::ComPtr<IQclSetting> SettingOrReport(CTaskContext& ctx, LONG id, int pit) {
  tsl::com::ComPtr<IQclSetting> setting;
  const HRESULT hr = TaskService<IQclSettingsService>(ctx)->GetSetting(id, &setting);
  if (!GotObjectOrReport(ctx, hr, static_cast<bool>(setting), pit)) return {};
  return setting;
}

// Stores the setting into the phone once `put` (the result of changing it) succeeded; false
// once a failure is reported for pit. A refused change is not stored.
inline bool StoreChangedSettingOrReport(CTaskContext& ctx, LONG id, IQclSetting& setting, HRESULT put, int pit) {
  HRESULT hr = put;
  if (SUCCEEDED(hr)) hr = TaskService<IQclSettingsService>(ctx)->SetSetting(id, &setting);
  if (FAILED(hr)) ctx.ReportFailure(hr, pit);
  return SUCCEEDED(hr);
}

// Stores a number, or a text, into a setting and the setting into the phone.
inline bool StoreSettingOrReport(CTaskContext& ctx, LONG id, IQclSetting& setting, SHORT value, int pit) {
  return StoreChangedSettingOrReport(ctx, id, setting, setting.SetValue(value), pit);
}
inline bool StoreSettingOrReport(CTaskContext& ctx, LONG id, IQclSetting& setting, const BSTR& text, int pit) {
  return StoreChangedSettingOrReport(ctx, id, setting, setting.SetTextValue(text), pit);
}

// The adapter errors with which a legacy phonebook memory says it has no (further) entry.
inline bool IsNoLegacyEntry(LONG error) {
  return error == QCL_ERROR_EMPTY_LOCATION || error == QCL_ERROR_NO_SUCH_GROUP || error == QCL_ERROR_END_OF_ENTRIES;
}

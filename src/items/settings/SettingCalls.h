// What the settings classes do around a QCL call: take a service of the task, and report a
// call that should have handed out an object but did not.
#pragma once

#include "engine/TaskContext.h"
#include "platform/comerror.h"
#include "platform/types.h"
#include "qcl/QclPhonebook.h"
#include "qcl/QclSettings.h"

template <tsl::com::Interface T>
tsl::com::ComPtr<T> ServiceOf(CTaskContext& ctx) {
  if (!ctx.services) _com_issue_error(E_POINTER);
  return ctx.services->Get<T>();
}

// Runs one operation of an item: a _com_error ends it and is reported for pit, and the task
// goes on.
template <class Operation>
void ReportingComErrors(CTaskContext& ctx, int pit, Operation operation) {
  try {
    operation();
  } catch (const _com_error& e) {
    ctx.ReportComError(e, pit);
  }
}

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
  const HRESULT hr = ServiceOf<IQclSettingsService>(ctx)->GetSetting(id, &setting);
  if (!GotObjectOrReport(ctx, hr, static_cast<bool>(setting), pit)) return {};
  return setting;
}

// Stores a number into a setting and the setting into the phone; false once a failure is
// reported for pit.
inline bool StoreSettingOrReport(CTaskContext& ctx, LONG id, IQclSetting& setting, SHORT value, int pit) {
  HRESULT hr = setting.SetValue(value);
  if (SUCCEEDED(hr)) hr = ServiceOf<IQclSettingsService>(ctx)->SetSetting(id, &setting);
  if (FAILED(hr)) ctx.ReportFailure(hr, pit);
  return SUCCEEDED(hr);
}

// The adapter errors with which a legacy phonebook memory says it has no (further) entry.
inline bool IsNoLegacyEntry(LONG error) {
  return error == QCL_ERROR_EMPTY_LOCATION || error == QCL_ERROR_NO_SUCH_GROUP || error == QCL_ERROR_END_OF_ENTRIES;
}

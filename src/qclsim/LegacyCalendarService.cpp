#include "qclsim/LegacyCalendarService.h"

#include "qclsim/CalendarEntry.h"

namespace tsl::qclsim {

HRESULT CLegacyCalendarService::ReadEntry(LONG location, IQclCalendarEntry** entry) {
  CCall call = Enter("LegacyCalendarService.ReadEntry", Needs::LegacyModel);
  if (entry == nullptr) return E_POINTER;
  *entry = nullptr;
  if (call.Failed()) return call.Result();
  if (location < 1 || location > QCL_LEGACY_CALENDAR_LOCATIONS) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const CalendarRecord* stored = call.Phone().Get<CLegacyCalendarSection>().store.At(location);
  if (stored == nullptr) return call.Fail(QCL_ERROR_CALENDAR_EMPTY);
  *entry = tsl::com::MakeObject<CCalendarEntry>(CalendarPath::Legacy, *stored).Detach();
  return S_OK;
}

HRESULT CLegacyCalendarService::GetAdapterError(LONG* error) {
  return AdapterError("LegacyCalendarService.GetAdapterError", error);
}

HRESULT CLegacyCalendarService::EntryDone() {
  CCall call = Enter("LegacyCalendarService.EntryDone", Needs::LegacyModel);
  return call.Result();
}

}  // namespace tsl::qclsim

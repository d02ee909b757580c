/*
 * Reads single entries from the legacy calendar store and hands each out as a CCalendarEntry
 * marked with the legacy path. Each call names the legacy model and path on entry, and none of
 * them alters the store or reports a change.
 */
#include "qclsim/LegacyCalendarService.h"

#include "qclsim/CalendarCall.h"
#include "qclsim/CalendarEntry.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "LegacyCalendarService.ReadEntry",
    "LegacyCalendarService.GetAdapterError",
    "LegacyCalendarService.EntryDone",
};
}  // namespace

HRESULT CLegacyCalendarService::ReadEntry(LONG location, IQclCalendarEntry** entry) {
  CCall call = EnterCalendar("LegacyCalendarService.ReadEntry", Needs::LegacyModel, CalendarPath::Legacy);
  if (entry == nullptr) return E_POINTER;
  *entry = nullptr;
  if (call.Failed()) return call.Result();
  // Location 0 is a bad argument, whereas a location within the range that holds no record gives
  // the calendar's own empty error below.
  if (location < 1 || location > QCL_LEGACY_CALENDAR_LOCATIONS) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const CalendarRecord* stored = call.Phone().Get<CLegacyCalendarSection>().store.At(location);
  if (stored == nullptr) return call.Fail(QCL_ERROR_CALENDAR_EMPTY);
  *entry = tsl::com::MakeObject<CCalendarEntry>(CalendarPath::Legacy, *stored).Detach();
  return S_OK;
}

HRESULT CLegacyCalendarService::GetAdapterError(LONG* error) {
  return CalendarAdapterErrorOf("LegacyCalendarService.GetAdapterError", CalendarPath::Legacy, error);
}

HRESULT CLegacyCalendarService::EntryDone() {
  CCall call = EnterCalendar("LegacyCalendarService.EntryDone", Needs::LegacyModel, CalendarPath::Legacy);
  // The outcome of entering the call is the whole answer; no location is asked for and no record
  // is looked up.
  return call.Result();
}

}  // namespace tsl::qclsim

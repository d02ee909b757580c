/*
 * Answers calendar requests from the store in the phone's indexed calendar section. The methods
 * that list, read, create, write or delete first open a call with EnterCalendar, and a failed call
 * ends them before the store is touched. CreateEntry only makes an empty entry object; its record
 * reaches the store when the caller hands it to WriteEntry. Writing and deleting finish through
 * call.Changed(), which the reading methods do not use.
 */
#include "qclsim/IndexedCalendarService.h"

#include "qclsim/CalendarCall.h"
#include "qclsim/CalendarEntry.h"
#include "qclsim/CalendarLocations.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
// The same strings the methods below pass as their operation names, so a renamed operation has to
// change in both places.
const COperationTable kOperations{
    "IndexedCalendarService.GetLocations",
    "IndexedCalendarService.GetCount",
    "IndexedCalendarService.ReadEntry",
    "IndexedCalendarService.CreateEntry",
    "IndexedCalendarService.WriteEntry",
    "IndexedCalendarService.DeleteEntry",
    "IndexedCalendarService.GetAdapterError",
};
}  // namespace

namespace {

CCalendarStore& Store(CCall& call) { return call.Phone().Get<CIndexedCalendarSection>().store; }

}  // namespace

HRESULT CIndexedCalendarService::GetLocations(VARIANT* locations) {
  CCall call = EnterCalendar("IndexedCalendarService.GetLocations", Needs::CurrentModel, CalendarPath::Indexed);
  if (call.Failed()) return call.Result();
  if (locations == nullptr) return E_POINTER;
  return LocationList<SHORT>(Store(call).Entries(), VT_I2, [](const CalendarRecord&) { return true; }, locations);
}

HRESULT CIndexedCalendarService::GetCount(double reserved, SHORT* count) {
  CCall call = EnterCalendar("IndexedCalendarService.GetCount", Needs::CurrentModel, CalendarPath::Indexed);
  // A call that has already failed skips this check, so its own failure is not replaced by the bad
  // argument.
  if (!call.Failed() && reserved != 0.0) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  return Answer(call, count, [&] { return static_cast<SHORT>(Store(call).Entries().size()); });
}

HRESULT CIndexedCalendarService::ReadEntry(LONG location, IQclCalendarEntry** entry) {
  CCall call = EnterCalendar("IndexedCalendarService.ReadEntry", Needs::CurrentModel, CalendarPath::Indexed);
  // Checked ahead of the call's failure so that the output can be cleared first: a caller finds
  // null there after any later failure.
  if (entry == nullptr) return E_POINTER;
  *entry = nullptr;
  if (call.Failed()) return call.Result();
  const CalendarRecord* stored = Store(call).At(location);
  if (stored == nullptr) return call.Fail(QCL_ERROR_CALENDAR_EMPTY);
  *entry = tsl::com::MakeObject<CCalendarEntry>(CalendarPath::Indexed, *stored).Detach();
  return S_OK;
}

HRESULT CIndexedCalendarService::CreateEntry(IQclCalendarEntry** entry) {
  CCall call = EnterCalendar("IndexedCalendarService.CreateEntry", Needs::CurrentModel, CalendarPath::Indexed);
  if (entry == nullptr) return E_POINTER;
  *entry = nullptr;
  if (call.Failed()) return call.Result();
  *entry = tsl::com::MakeObject<CCalendarEntry>().Detach();
  // Detach gave up the reference, so the caller now has to release the entry.
  return S_OK;
}

HRESULT CIndexedCalendarService::WriteEntry(IQclCalendarEntry* entry, SHORT* location) {
  CCall call = EnterCalendar("IndexedCalendarService.WriteEntry", Needs::CurrentModel, CalendarPath::Indexed);
  if (call.Failed()) return call.Result();
  if (location == nullptr) return E_POINTER;
  // The cast gives null for a null entry as well as for another implementation's object, so one
  // test below refuses both.
  const auto* ours = dynamic_cast<const CCalendarEntry*>(entry);
  // An entry whose type was never set is nothing the phone can show.
  if (ours == nullptr || ours->Path() != CalendarPath::Indexed ||
      CalendarInterfaceFor(CalendarPath::Indexed, ours->Record().type) == nullptr) {
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  CCalendarStore& store = Store(call);
  // Refused before anything is stored, leaving location unwritten.
  if (store.Full()) return call.Fail(QCL_ERROR_CALENDAR_FULL);
  *location = static_cast<SHORT>(store.Store(ours->Record()));
  return call.Changed();
}

HRESULT CIndexedCalendarService::DeleteEntry(LONG mode, LONG location) {
  CCall call = EnterCalendar("IndexedCalendarService.DeleteEntry", Needs::CurrentModel, CalendarPath::Indexed);
  if (call.Failed()) return call.Result();
  // Only mode 1 deletes; with 0 or 2 the entry stays.
  if (mode != 1) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  if (!Store(call).Erase(location)) return call.Fail(QCL_ERROR_CALENDAR_EMPTY);
  return call.Changed();
}

HRESULT CIndexedCalendarService::GetAdapterError(LONG* error) {
  return CalendarAdapterErrorOf("IndexedCalendarService.GetAdapterError", CalendarPath::Indexed, error);
}

}  // namespace tsl::qclsim

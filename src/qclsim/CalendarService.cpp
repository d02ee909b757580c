#include "qclsim/CalendarService.h"

#include "qclsim/CalendarCall.h"
#include "qclsim/CalendarEntry.h"
#include "qclsim/CalendarLocations.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "CalendarService.GetLocations",
    "CalendarService.GetItem",
    "CalendarService.AddItem",
    "CalendarService.DeleteAll",
    "CalendarService.GetAdapterError",
};
}  // namespace

namespace {

CCalendarStore& Store(CCall& call) { return call.Phone().Get<CCalendarServiceSection>().store; }

bool IsKind(LONG type) { return CalendarInterfaceFor(CalendarPath::Service, type) != nullptr; }

}  // namespace

HRESULT CCalendarService::GetLocations(LONG type, VARIANT* locations) {
  CCall call = EnterCalendar("CalendarService.GetLocations", Needs::CurrentModel, CalendarPath::Service);
  if (call.Failed()) return call.Result();
  if (locations == nullptr) return E_POINTER;
  if (!IsKind(type)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  // The predicate keeps one kind only, so a location missing from the list may still be occupied
  // by an entry of another type.
  return LocationList<LONG>(
      Store(call).Entries(), VT_I4, [&](const CalendarRecord& record) { return record.type == type; }, locations);
}

HRESULT CCalendarService::GetItem(LONG location, IQclCalendarItem** item) {
  CCall call = EnterCalendar("CalendarService.GetItem", Needs::CurrentModel, CalendarPath::Service);
  // The pointer test comes before the failure test so that the result can be nulled first: a
  // caller whose call failed then holds null, not a stale pointer.
  if (item == nullptr) return E_POINTER;
  *item = nullptr;
  if (call.Failed()) return call.Result();
  const CalendarRecord* stored = Store(call).At(location);
  if (stored == nullptr) return call.Fail(QCL_ERROR_CALENDAR_EMPTY);
  *item = tsl::com::MakeObject<CCalendarItem>(CalendarPath::Service, *stored).Detach();
  return S_OK;
}

HRESULT CCalendarService::AddItem(IQclCalendarItem* item, LONG* location) {
  CCall call = EnterCalendar("CalendarService.AddItem", Needs::CurrentModel, CalendarPath::Service);
  if (call.Failed()) return call.Result();
  if (location == nullptr) return E_POINTER;
  const auto* ours = dynamic_cast<const CCalendarItem*>(item);
  if (ours == nullptr || !IsKind(ours->Record().type)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  CCalendarStore& store = Store(call);
  if (store.Full()) return call.Fail(QCL_ERROR_CALENDAR_FULL);
  *location = store.Store(ours->Record());
  return call.Changed();
}

HRESULT CCalendarService::DeleteAll(LONG type) {
  CCall call = EnterCalendar("CalendarService.DeleteAll", Needs::CurrentModel, CalendarPath::Service);
  if (call.Failed()) return call.Result();
  if (!IsKind(type)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  if (Store(call).EraseType(type)) return call.Changed();
  return S_OK;
}

HRESULT CCalendarService::GetAdapterError(LONG* error) { return CalendarAdapterErrorOf("CalendarService.GetAdapterError", CalendarPath::Service, error); }

}  // namespace tsl::qclsim

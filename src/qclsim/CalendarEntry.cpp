/*
 * Implements the calendar's entry objects on top of a record they share with the data objects they
 * hand out. A field set through a data object is therefore part of the entry at once, without a
 * step to put it back. The type has to be set before GetData, which picks the field interface from
 * it.
 */
#include "qclsim/CalendarEntry.h"

#include <string>

#include "qclsim/CalendarData.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "CalendarEntry.GetType",
    "CalendarEntry.SetType",
    "CalendarEntry.GetData",
    "CalendarEntry.GetAdapterError",
    "CalendarItem.GetType",
    "CalendarItem.SetType",
    "CalendarItem.GetData",
    "CalendarItem.GetAdapterError",
};
}  // namespace

namespace {

std::string Operation(const char* object, const char* method) { return std::string(object) + "." + method; }

}  // namespace

template <class Interface, CalendarPath kPath>
HRESULT CCalendarEntryObject<Interface, kPath>::GetType(LONG* type) {
  CCall call = EnterCalendar(Operation(kName, "GetType"), Needs::Nothing, path_);
  return Answer(call, type, [&] { return record_->type; });
}

template <class Interface, CalendarPath kPath>
HRESULT CCalendarEntryObject<Interface, kPath>::SetType(LONG type) {
  CCall call = EnterCalendar(Operation(kName, "SetType"), Needs::Nothing, path_);
  if (call.Failed()) return call.Result();
  // Only types with a field interface on this path are accepted; on the indexed path that is 0 to
  // 7, so 8 is refused. Fields already in the record stay when the type changes.
  if (CalendarInterfaceFor(path_, type) == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  record_->type = type;
  return S_OK;
}

template <class Interface, CalendarPath kPath>
HRESULT CCalendarEntryObject<Interface, kPath>::GetData(IUnknown** data) {
  CCall call = EnterCalendar(Operation(kName, "GetData"), Needs::Nothing, path_);
  if (data == nullptr) return E_POINTER;
  *data = nullptr;
  if (call.Failed()) return call.Result();
  // The layout is chosen from the type at this moment, so a later SetType does not alter data
  // objects already out. A type without a layout still succeeds, with an object that answers
  // IUnknown alone.
  auto object = tsl::com::MakeObject<CCalendarData>(record_, path_, CalendarInterfaceFor(path_, record_->type));
  *data = static_cast<IUnknown*>(static_cast<IQclLegacyMeetingData*>(object.Detach()));
  return S_OK;
}

template <class Interface, CalendarPath kPath>
HRESULT CCalendarEntryObject<Interface, kPath>::GetAdapterError(LONG* error) {
  return CalendarAdapterErrorOf(Operation(kName, "GetAdapterError"), path_, error);
}

// The template's methods are defined in this source file, so other sources can link only to the
// instantiations made here.
template class CCalendarEntryObject<IQclCalendarEntry, CalendarPath::Indexed>;
template class CCalendarEntryObject<IQclCalendarItem, CalendarPath::Service>;

}  // namespace tsl::qclsim

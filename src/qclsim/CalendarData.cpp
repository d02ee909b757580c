#include "qclsim/CalendarData.h"

#include <string>

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {

#define QCLSIM_FIELD_OPERATIONS(Interface, Name, Type) #Interface ".Get" #Name, #Interface ".Set" #Name,
#define QCLSIM_INTERFACE_OPERATIONS(Name, FIELDS) FIELDS(QCLSIM_FIELD_OPERATIONS, Name)
const COperationTable kOperations{QCL_CALENDAR_DATA_INTERFACES(QCLSIM_INTERFACE_OPERATIONS)};
#undef QCLSIM_INTERFACE_OPERATIONS
#undef QCLSIM_FIELD_OPERATIONS

// What the record keeps for a value of type T: texts as the text itself, dates as doubles.
template <class T>
using Stored = std::conditional_t<std::is_same_v<T, BSTR>, std::u16string, T>;

}  // namespace

HRESULT CCalendarData::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid != IID_IUnknown && (layout_ == nullptr || iid != layout_->iid)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return CSimObject::QueryInterface(iid, out);
}

CCall CCalendarData::EnterField(std::string_view method) {
  std::string operation = layout_->name;
  operation += '.';
  operation += method;
  return EnterCalendar(operation, Needs::Nothing, path_);
}

template <class T>
HRESULT CCalendarData::GetField(std::string_view method, std::string_view field, T* value) {
  // Without a kind no field interface was handed out, so no field can be asked for.
  if (layout_ == nullptr) return E_NOINTERFACE;
  CCall call = EnterField(method);
  if (call.Failed()) return call.Result();
  if (value == nullptr) return E_POINTER;
  // Reached only through an interface the data object answers, so the field is the kind's.
  const FieldValue* found = record_->Find(field);
  const Stored<T>* stored = found == nullptr ? nullptr : std::get_if<Stored<T>>(found);
  // A field never set reads as the phone's blank: zero or an empty text.
  *value = stored != nullptr ? T(*stored) : T{};
  if constexpr (std::is_same_v<T, BSTR>) {
    if (stored == nullptr) *value = BSTR(u"");
  }
  return S_OK;
}

template <class T>
HRESULT CCalendarData::SetField(std::string_view method, std::string_view field, const T& value) {
  if (layout_ == nullptr) return E_NOINTERFACE;
  CCall call = EnterField(method);
  if (call.Failed()) return call.Result();
  if constexpr (std::is_same_v<T, BSTR>) {
    record_->Set(field, FieldValue(value.str()));
  } else {
    record_->Set(field, FieldValue(Stored<T>(value)));
  }
  return S_OK;
}

}  // namespace tsl::qclsim

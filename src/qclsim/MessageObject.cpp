/*
 * Serves a message as two kinds of object over one shared record: the message object holds type
 * and status, and the detail objects it hands out read and write the values by slot. A write
 * through one is seen by the others at once, and the record lives as long as one of them holds it.
 * A detail is bound to the type the message had when the detail was made, and its slot accesses
 * check that this type still applies. The typed getters and setters end in Get and Put, which take
 * the operation name from the slot's width.
 */
#include "qclsim/MessageObject.h"

#include <span>
#include <string>
#include <string_view>

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {

const COperationTable kOperations{
    "Message.GetDetail", "Message.GetType",   "Message.PutType",
    "Message.GetStatus", "Message.PutStatus", "Message.GetAdapterError",
};

// Every detail interface has the same methods, so their operations are named once for all
// types: the getters in the order of SlotWidth, then the setters in that order.
constexpr std::string_view kDetailOperations[] = {
    "MessageDetail.GetText", "MessageDetail.GetByte", "MessageDetail.GetShort", "MessageDetail.GetLong",
    "MessageDetail.GetDate", "MessageDetail.GetBytes", "MessageDetail.PutText",  "MessageDetail.PutByte",
    "MessageDetail.PutShort", "MessageDetail.PutLong", "MessageDetail.PutDate",  "MessageDetail.PutBytes",
    "MessageDetail.GetAdapterError",
};
const COperationTable kDetailTable{std::span<const std::string_view>(kDetailOperations)};
constexpr std::size_t kWidths = 6;
// Six getters, six setters and GetAdapterError make 13. The two lookups below depend on this
// layout: index 3 is GetLong and 6 + 3 = 9 is PutLong, so a new width needs a name in both halves
// and a higher kWidths.
static_assert(std::size(kDetailOperations) == 2 * kWidths + 1);

std::string_view GetterName(SlotWidth width) { return kDetailOperations[static_cast<std::size_t>(width)]; }
std::string_view SetterName(SlotWidth width) { return kDetailOperations[kWidths + static_cast<std::size_t>(width)]; }

}  // namespace

HRESULT CMessageObject::GetDetail(IUnknown** detail) {
  CCall call = Enter("Message.GetDetail", Needs::Nothing);
  if (call.Failed()) return call.Result();
  if (detail == nullptr) return E_POINTER;
  // The detail gets the record itself, not a copy, so its writes reach this message. The class has
  // many interface bases, each with its own IUnknown, so the cast below names one of them to be
  // unambiguous; Detach leaves the reference to the caller.
  auto object = tsl::com::MakeObject<CMessageDetail>(record_, FindMessageType(record_->type));
  *detail = static_cast<IUnknown*>(static_cast<IQclGsmDeliver*>(object.Detach()));
  return S_OK;
}

HRESULT CMessageObject::GetType(LONG* type) {
  CCall call = Enter("Message.GetType", Needs::Nothing);
  return Answer(call, type, [&] { return record_->type; });
}

HRESULT CMessageObject::PutType(LONG type) {
  CCall call = Enter("Message.PutType", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // The values of one type mean nothing to another.
  if (type != record_->type) record_->values.clear();
  // Set after the comparison above, which needs the old type. Putting the same type again keeps
  // the values, while changing to another type and back leaves none.
  record_->type = type;
  return S_OK;
}

HRESULT CMessageObject::GetStatus(LONG* status) {
  CCall call = Enter("Message.GetStatus", Needs::Nothing);
  return Answer(call, status, [&] { return record_->status; });
}

HRESULT CMessageObject::PutStatus(LONG status) {
  CCall call = Enter("Message.PutStatus", Needs::Nothing);
  if (call.Failed()) return call.Result();
  record_->status = status;
  return S_OK;
}

HRESULT CMessageObject::GetAdapterError(LONG* error) { return AdapterError("Message.GetAdapterError", error); }

// The raw view is the simulator's own, like its control interface: no phone operation, so no
// faults or delays.
HRESULT CMessageObject::GetData(BSTR* json) {
  return SaveRecordText(json, [&] { return SaveMessageRecord(*record_); });
}

HRESULT CMessageObject::SetData(const BSTR& json) {
  return LoadRecordText(json, *record_, &LoadMessageRecord);
}

HRESULT CMessageDetail::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // The class derives from every detail interface, so the base's answer alone would not depend on
  // the message type. This test narrows it to IUnknown and the one interface of the detail's type.
  if (iid != IID_IUnknown && (type_ == nullptr || iid != type_->iid)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return CSimObject::QueryInterface(iid, out);
}

// A detail stops working when the message takes another type and works again once the old type is
// put back, by then with its values cleared. An unknown slot, a wrong width and a changed type all
// fail with the same error.
bool CMessageDetail::Accepts(CCall& call, LONG slot, SlotWidth width) {
  if (call.Failed()) return false;
  const MessageSlot* found = type_ != nullptr && record_->type == type_->type ? type_->Find(slot) : nullptr;
  if (found != nullptr && found->width == width) return true;
  call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  return false;
}

HRESULT CMessageDetail::Get(LONG slot, SlotWidth width, VARIANT& out) {
  CCall call = Enter(GetterName(width), Needs::Nothing);
  if (!Accepts(call, slot, width)) return call.Result();
  const auto at = record_->values.find(slot);
  out = at != record_->values.end() ? at->second : EmptyValue(width);
  return S_OK;
}

// Reads into a local VARIANT and copies out the member that matches the width, so a failed call
// leaves the caller's value as it was. The null test comes before Get, so a null pointer returns
// without entering the operation.
template <class T>
HRESULT CMessageDetail::GetAs(LONG slot, SlotWidth width, T* value, T VARIANT::*member) {
  if (value == nullptr) return E_POINTER;
  VARIANT out;
  const HRESULT hr = Get(slot, width, out);
  if (SUCCEEDED(hr)) *value = out.*member;
  return hr;
}

HRESULT CMessageDetail::Put(LONG slot, SlotWidth width, VARIANT value) {
  CCall call = Enter(SetterName(width), Needs::Nothing);
  if (!Accepts(call, slot, width)) return call.Result();
  // The other setters build the VARIANT from a typed argument, but PutBytes passes on whatever the
  // caller gave, so the value is checked as well as the slot before it is stored.
  if (!FitsWidth(value, width)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  record_->values[slot] = std::move(value);
  return S_OK;
}

HRESULT CMessageDetail::GetText(LONG slot, BSTR* value) { return GetAs(slot, SlotWidth::Text, value, &VARIANT::bstrVal); }
HRESULT CMessageDetail::PutText(LONG slot, const BSTR& value) { return Put(slot, SlotWidth::Text, VARIANT(value)); }

HRESULT CMessageDetail::GetByte(LONG slot, BYTE* value) { return GetAs(slot, SlotWidth::Byte, value, &VARIANT::bVal); }
HRESULT CMessageDetail::PutByte(LONG slot, BYTE value) { return Put(slot, SlotWidth::Byte, VARIANT(value)); }

HRESULT CMessageDetail::GetShort(LONG slot, SHORT* value) { return GetAs(slot, SlotWidth::Short, value, &VARIANT::iVal); }
HRESULT CMessageDetail::PutShort(LONG slot, SHORT value) { return Put(slot, SlotWidth::Short, VARIANT(value)); }

HRESULT CMessageDetail::GetLong(LONG slot, LONG* value) { return GetAs(slot, SlotWidth::Long, value, &VARIANT::lVal); }
HRESULT CMessageDetail::PutLong(LONG slot, LONG value) { return Put(slot, SlotWidth::Long, VARIANT(value)); }

HRESULT CMessageDetail::GetDate(LONG slot, DATE* value) { return GetAs(slot, SlotWidth::Date, value, &VARIANT::date); }
HRESULT CMessageDetail::PutDate(LONG slot, DATE value) { return Put(slot, SlotWidth::Date, VARIANT::FromDate(value)); }

// Get assigns its output only after the slot is accepted, so the caller's VARIANT can be passed
// straight in and keeps its content on failure.
HRESULT CMessageDetail::GetBytes(LONG slot, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  return Get(slot, SlotWidth::Bytes, *value);
}
HRESULT CMessageDetail::PutBytes(LONG slot, const VARIANT& value) { return Put(slot, SlotWidth::Bytes, value); }

HRESULT CMessageDetail::GetAdapterError(LONG* error) { return AdapterError("MessageDetail.GetAdapterError", error); }

}  // namespace tsl::qclsim

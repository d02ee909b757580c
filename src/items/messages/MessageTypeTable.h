// The eleven message types as the engine exchanges them with a phone: for each, how to reach
// its detail interface and which values it carries, at which slot, under which PIT and in
// which width, in the order they are read (which is the order of a message's lines).
#pragma once

#include <span>

#include "platform/comerror.h"
#include "platform/types.h"
#include "platform/unknown.h"
#include "qcl/QclMessage.h"

// The width a value has on the phone; the record keeps every integer as VT_I4.
enum class QclValueWidth {
  Text,    // BSTR
  Byte,    // 8 bits unsigned: zero-extended when read, the low 8 bits written
  Short,   // 16 bits signed: sign-extended when read, the low 16 bits written
  Long,    // 32 bits
  Date,    // DATE
  Bytes,   // VARIANT with a byte array
};

struct MessageValue {
  LONG slot;  // the getter's slot; the setter's is the next one
  int pit;
  QclValueWidth width;
};

struct MessageTypeRow {
  LONG type;
  // The detail object's interface for this type, as QueryQclInterface queries it.
  tsl::com::ComPtr<IQclMessageDetail> (*queryDetail)(IUnknown* detail);
  std::span<const MessageValue> values;  // in read order

  // The value of this PIT, or null when the type does not carry it.
  const MessageValue* Find(int pit) const;
};

// The interface I of a QCL object: a failed query other than E_NOINTERFACE, or no interface,
// throws _com_error.
template <tsl::com::Interface I>
tsl::com::ComPtr<I> QueryQclInterface(IUnknown* object) {
  tsl::com::ComPtr<I> typed;
  const HRESULT hr = tsl::com::ComPtr<IUnknown>(object).QueryInterface(&typed);
  if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
  if (!typed) _com_issue_error(E_POINTER);
  return typed;
}

// Null for a number that is none of the eleven types.
const MessageTypeRow* FindMessageTypeRow(LONG type);

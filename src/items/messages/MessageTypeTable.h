// The eleven message types as the engine exchanges them with a phone: for each, how to reach
// its detail interface and which values it carries, at which slot, under which PIT and in
// which width, in the order they are read (which is the order of a message's lines).
#pragma once

#include <span>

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
  // The detail object's interface for this type, as QueryQclInterface (items/QclCalls.h) queries it.
  tsl::com::ComPtr<IQclMessageDetail> (*queryDetail)(IUnknown* detail);
  std::span<const MessageValue> values;  // in read order

  // The value of this PIT, or null when the type does not carry it.
  const MessageValue* Find(int pit) const;
};

// Null for a number that is none of the eleven types.
const MessageTypeRow* FindMessageTypeRow(LONG type);

// The simulated phone's own description of the eleven message types: for each, the detail
// interface its detail objects answer and the slots of its values with the width each has on
// the phone. The phone keeps a message as its raw values by slot; it converts nothing.
#pragma once

#include <map>
#include <mutex>
#include <memory>
#include <span>
#include <string>

#include "platform/guid.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "qclsim/ImageNode.h"
#include "qclsim/MessageRecords.h"
#include "qclsim/PhoneModel.h"

namespace tsl::qclsim {

enum class SlotWidth { Text, Byte, Short, Long, Date, Bytes };

struct MessageSlot {
  LONG slot;  // the getter's slot; the setter's is the next one
  SlotWidth width;
};

struct MessageTypeInfo {
  LONG type;
  IID iid;
  std::span<const MessageSlot> slots;  // in slot order

  const MessageSlot* Find(LONG slot) const;
};

// Null for a number that is none of the eleven types.
const MessageTypeInfo* FindMessageType(LONG type);


// The raw view of a message object (IQclSimMessageData) under the model lock: the image form as
// text, and a record set from it, refused with E_INVALIDARG (the record unchanged) when the text
// is not one.
template <class Save>
HRESULT SaveRecordText(BSTR* json, Save save) {
  if (json == nullptr) return E_POINTER;
  std::lock_guard lock(CPhoneModel::Instance().Mutex());
  *json = BSTR(Utf8ToUtf16(save().dump()));
  return S_OK;
}
template <class Record>
HRESULT LoadRecordText(const BSTR& json, Record& record, Record (*load)(const CImageNode&)) {
  std::lock_guard lock(CPhoneModel::Instance().Mutex());
  try {
    // Bounded in depth as the image is: the text comes from a client.
    const Json parsed = CImageParser().Parse(Utf16ToUtf8(json.str()));
    record = load(CImageNode(parsed, "message"));
  } catch (const std::exception&) {
    return E_INVALIDARG;
  }
  return S_OK;
}

// Whether the VARIANT has the type a value of this width is kept in.
bool FitsWidth(const VARIANT& value, SlotWidth width);
// What a slot holds before anything was put into it.
VARIANT EmptyValue(SlotWidth width);

}  // namespace tsl::qclsim

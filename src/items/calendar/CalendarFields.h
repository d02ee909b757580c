// The fields of the calendar's data objects as tables: for each field interface, which PIT each
// accessor pair carries. The entry classes read, fill and convert through these tables, so an
// accessor is named for a PIT in exactly one place.
#pragma once

#include <span>
#include <variant>

#include "items/PropertyPhoneItem.h"
#include "platform/bstr.h"
#include "platform/guid.h"
#include "platform/unknown.h"
#include "qcl/QclCalendar.h"

// A field's value: dates as OLE dates, integers, the audio flag, texts.
using CalendarValue = std::variant<double, LONG, SHORT, BSTR>;

struct CalendarField {
  int pit;
  VARTYPE vt;  // VT_DATE, VT_I4, VT_BOOL or VT_BSTR
  HRESULT (*get)(IUnknown& data, CalendarValue& value);
  HRESULT (*put)(IUnknown& data, const CalendarValue& value);
};

// One field interface of a data object.
struct CalendarInterface {
  IID iid;
  std::span<const CalendarField> fields;

  const CalendarField* Find(int pit) const;
};

namespace calendar {

extern const CalendarInterface kLegacyMeeting, kLegacyCall, kLegacyMemo, kLegacyBirthday;
extern const CalendarInterface kIndexedMeeting, kIndexedCall, kIndexedMemo, kIndexedBirthday;
extern const CalendarInterface kMeeting, kCall, kMemo, kBirthday, kReminder;

// The interface of the kind on the data object; null when the object refuses it.
tsl::com::ComPtr<IUnknown> Query(IUnknown* data, const CalendarInterface& kind);

// The child's value as the field's type: GetDouble, GetLong, GetShort or GetString (a value
// that does not convert throws _com_error).
CalendarValue ValueOf(const CPropertyPhoneItem& child, VARTYPE vt);
// Stores a value read from the phone: status read, result 0, no adapter error.
void StoreRead(CPropertyPhoneItem& child, const CalendarValue& value);

}  // namespace calendar

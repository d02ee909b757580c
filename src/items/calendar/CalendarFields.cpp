/*
 * Builds the tables that tie a PIT to a getter and setter of one data interface. Templates turn
 * each accessor pair into two plain functions that take IUnknown and a CalendarValue, so that
 * callers can loop over fields of different types in one way. Each table is then paired with the
 * IID of its interface. Callers pass a data object to Query with such a pair, look up a field with
 * Find or walk the table, and call its functions on the pointer that Query returned.
 */
#include "items/calendar/CalendarFields.h"

#include "items/Pits.h"
#include "items/PhoneItem.h"

namespace {

// Left undefined, so that anything but a one-argument getter returning HRESULT fails to compile.
template <class M>
struct GetterOf;
// Takes a getter's type apart into the interface that declares it and the type its out parameter
// points to. For HRESULT (IQclCallData::*)(LONG*) these are IQclCallData and LONG.
template <class I, class T>
struct GetterOf<HRESULT (I::*)(T*)> {
  using Interface = I;
  using Value = T;
};

// Picks the field's variant type from the getter's value type at compile time, so a table row
// can't state a type that differs from its accessor.
template <class T>
constexpr VARTYPE VartypeOf() {
  if constexpr (std::is_same_v<T, BSTR>) {
    return VT_BSTR;
  } else if constexpr (std::is_same_v<T, DATE>) {
    return VT_DATE;
  } else if constexpr (std::is_same_v<T, VARIANT_BOOL>) {
    return VT_BOOL;
  } else {
    // A getter with a new value type stops the build here. Supporting one also needs an
    // alternative in CalendarValue and a case in ValueOf.
    static_assert(std::is_same_v<T, LONG>);
    return VT_I4;
  }
}

// Calls the getter on the interface behind data. The static_cast is unchecked, so data must be the
// pointer that Query returned for this very interface. On failure value keeps what it held.
template <auto Getter>
HRESULT GetThunk(IUnknown& data, CalendarValue& value) {
  using Traits = GetterOf<decltype(Getter)>;
  typename Traits::Value v{};
  const HRESULT hr = (static_cast<typename Traits::Interface&>(data).*Getter)(&v);
  if (SUCCEEDED(hr)) value = std::move(v);
  return hr;
}

// Passes the held value to the setter, under the same precondition on data as GetThunk.
template <auto Getter, auto Setter>
HRESULT PutThunk(IUnknown& data, const CalendarValue& value) {
  using Traits = GetterOf<decltype(Getter)>;
  const auto* v = std::get_if<typename Traits::Value>(&value);
  // Nothing is converted: the variant must hold exactly the getter's type. LONG{0} offered to a
  // date field ends here with E_INVALIDARG and the setter is not called, which is why callers
  // spell out 0.0, LONG{0} or SHORT{...}.
  if (v == nullptr) return E_INVALIDARG;
  return (static_cast<typename Traits::Interface&>(data).*Setter)(*v);
}

// Makes one table row. Both functions are template instances, so the row is a compile-time
// constant and needs no set-up at run time.
template <auto Getter, auto Setter>
constexpr CalendarField Field(int pit) {
  return {pit, VartypeOf<typename GetterOf<decltype(Getter)>::Value>(), &GetThunk<Getter>, &PutThunk<Getter, Setter>};
}

// Forms both accessor names from one word: Number with IQclCallData gives &IQclCallData::GetNumber
// and &IQclCallData::SetNumber.
#define CLDR_FIELD(Interface, Name, pit) Field<&Interface::Get##Name, &Interface::Set##Name>(pit)

// The legacy and indexed tables share the same PITs, so one list of first-generation fields can be
// read through either. The legacy ones have no recurrence.
constexpr CalendarField kLegacyMeetingFields[] = {
    CLDR_FIELD(IQclLegacyMeetingData, Date, PIT_CLDR_MEETING_DATE),
    CLDR_FIELD(IQclLegacyMeetingData, Text, PIT_CLDR_MEETING_MESSAGE),
    CLDR_FIELD(IQclLegacyMeetingData, AlarmDate, PIT_CLDR_MEETING_ALARMDATE),
};
constexpr CalendarField kLegacyCallFields[] = {
    CLDR_FIELD(IQclLegacyCallData, Date, PIT_CLDR_CALLTO_DATE),
    CLDR_FIELD(IQclLegacyCallData, Number, PIT_CLDR_CALLTO_NUMBER),
    CLDR_FIELD(IQclLegacyCallData, AlarmDate, PIT_CLDR_CALLTO_ALARMDATE),
    CLDR_FIELD(IQclLegacyCallData, Name, PIT_CLDR_CALLTO_NAME),
};
constexpr CalendarField kLegacyMemoFields[] = {
    CLDR_FIELD(IQclLegacyMemoData, Date, PIT_CLDR_MESSAGE_DATE),
    CLDR_FIELD(IQclLegacyMemoData, Text, PIT_CLDR_MESSAGE_MESSAGE),
    CLDR_FIELD(IQclLegacyMemoData, AlarmDate, PIT_CLDR_MESSAGE_ALARMDATE),
};
// Has no audio field, unlike its indexed counterpart.
constexpr CalendarField kLegacyBirthdayFields[] = {
    CLDR_FIELD(IQclLegacyBirthdayData, Date, PIT_CLDR_BIRTHDAY_DATE),
    CLDR_FIELD(IQclLegacyBirthdayData, AlarmDate, PIT_CLDR_BIRTHDAY_ALARMDATE),
    CLDR_FIELD(IQclLegacyBirthdayData, Name, PIT_CLDR_BIRTHDAY_NAME),
};
constexpr CalendarField kIndexedMeetingFields[] = {
    CLDR_FIELD(IQclIndexedMeetingData, Date, PIT_CLDR_MEETING_DATE),
    CLDR_FIELD(IQclIndexedMeetingData, Text, PIT_CLDR_MEETING_MESSAGE),
    CLDR_FIELD(IQclIndexedMeetingData, AlarmDate, PIT_CLDR_MEETING_ALARMDATE),
    CLDR_FIELD(IQclIndexedMeetingData, Recurrence, PIT_CLDR_MEETING_RECURRENCE),
};
constexpr CalendarField kIndexedCallFields[] = {
    CLDR_FIELD(IQclIndexedCallData, Date, PIT_CLDR_CALLTO_DATE),
    CLDR_FIELD(IQclIndexedCallData, Number, PIT_CLDR_CALLTO_NUMBER),
    CLDR_FIELD(IQclIndexedCallData, AlarmDate, PIT_CLDR_CALLTO_ALARMDATE),
    CLDR_FIELD(IQclIndexedCallData, Name, PIT_CLDR_CALLTO_NAME),
    CLDR_FIELD(IQclIndexedCallData, Recurrence, PIT_CLDR_CALLTO_RECURRENCE),
};
// Has recurrence but no alarm date. Find returns null for a PIT that a table lacks, and Put then
// writes and reports nothing.
constexpr CalendarField kIndexedMemoFields[] = {
    CLDR_FIELD(IQclIndexedMemoData, Date, PIT_CLDR_MESSAGE_DATE),
    CLDR_FIELD(IQclIndexedMemoData, Text, PIT_CLDR_MESSAGE_MESSAGE),
    CLDR_FIELD(IQclIndexedMemoData, Recurrence, PIT_CLDR_MESSAGE_RECURRENCE),
};
constexpr CalendarField kIndexedBirthdayFields[] = {
    CLDR_FIELD(IQclIndexedBirthdayData, Date, PIT_CLDR_BIRTHDAY_DATE),
    CLDR_FIELD(IQclIndexedBirthdayData, AlarmDate, PIT_CLDR_BIRTHDAY_ALARMDATE),
    CLDR_FIELD(IQclIndexedBirthdayData, Name, PIT_CLDR_BIRTHDAY_NAME),
    CLDR_FIELD(IQclIndexedBirthdayData, Audio, PIT_CLDR_BIRTHDAY_AUDIO),
};
// The calendar service's fields follow the map rows of the second-generation classes.
constexpr CalendarField kMeetingFields[] = {
    CLDR_FIELD(IQclMeetingData, EndTime, PIT_CLDR2_MEETING_END_TIME),
    CLDR_FIELD(IQclMeetingData, StartTime, PIT_CLDR2_MEETING_START_TIME),
    CLDR_FIELD(IQclMeetingData, Subject, PIT_CLDR2_MEETING_SUBJECT),
    CLDR_FIELD(IQclMeetingData, AlarmTime, PIT_CLDR2_MEETING_ALARM_TIME),
    CLDR_FIELD(IQclMeetingData, Recurrence, PIT_CLDR2_MEETING_RECURRENCE),
    CLDR_FIELD(IQclMeetingData, AlarmType, PIT_CLDR2_MEETING_ALARM_TYPE),
    CLDR_FIELD(IQclMeetingData, Secrecy, PIT_CLDR2_MEETING_SECRECY),
    CLDR_FIELD(IQclMeetingData, Priority, PIT_CLDR2_MEETING_PRIORITY),
    CLDR_FIELD(IQclMeetingData, Location, PIT_CLDR2_MEETING_LOCATION),
};
// ReadSecondGeneration walks such a table from top to bottom, so the row order is also the order
// in which children are added. Alarms are held here as a type and a number of minutes, where the
// first generation has a date.
constexpr CalendarField kCallFields[] = {
    CLDR_FIELD(IQclCallData, CallDate, PIT_CLDR2_CALLTO_CALL_DATE),
    CLDR_FIELD(IQclCallData, Number, PIT_CLDR2_CALLTO_NUMBER),
    CLDR_FIELD(IQclCallData, Name, PIT_CLDR2_CALLTO_NAME),
    CLDR_FIELD(IQclCallData, AlarmType, PIT_CLDR2_CALLTO_ALARM_TYPE),
    CLDR_FIELD(IQclCallData, AlarmTime, PIT_CLDR2_CALLTO_ALARM_TIME),
    CLDR_FIELD(IQclCallData, Secrecy, PIT_CLDR2_CALLTO_SECRECY),
    CLDR_FIELD(IQclCallData, Priority, PIT_CLDR2_CALLTO_PRIORITY),
    CLDR_FIELD(IQclCallData, Recurrence, PIT_CLDR2_CALLTO_RECURRENCE),
};
constexpr CalendarField kMemoFields[] = {
    CLDR_FIELD(IQclMemoData, EndDate, PIT_CLDR2_MEMO_END_DATE),
    CLDR_FIELD(IQclMemoData, StartDate, PIT_CLDR2_MEMO_START_DATE),
    CLDR_FIELD(IQclMemoData, Message, PIT_CLDR2_MEMO_MESSAGE),
    CLDR_FIELD(IQclMemoData, Recurrence, PIT_CLDR2_MEMO_RECURRENCE),
    CLDR_FIELD(IQclMemoData, AlarmType, PIT_CLDR2_MEMO_ALARM_TYPE),
    CLDR_FIELD(IQclMemoData, AlarmTime, PIT_CLDR2_MEMO_ALARM_TIME),
    CLDR_FIELD(IQclMemoData, Secrecy, PIT_CLDR2_MEMO_SECRECY),
    CLDR_FIELD(IQclMemoData, Priority, PIT_CLDR2_MEMO_PRIORITY),
};
// The year is a field apart from the date, so writing to an indexed birthday means joining the
// two.
constexpr CalendarField kBirthdayFields[] = {
    CLDR_FIELD(IQclBirthdayData, Birthday, PIT_CLDR2_BIRTHDAY_BIRTHDAY),
    CLDR_FIELD(IQclBirthdayData, AlarmTime, PIT_CLDR2_BIRTHDAY_ALARM_TIME),
    CLDR_FIELD(IQclBirthdayData, Name, PIT_CLDR2_BIRTHDAY_NAME),
    CLDR_FIELD(IQclBirthdayData, AlarmType, PIT_CLDR2_BIRTHDAY_ALARM_TYPE),
    CLDR_FIELD(IQclBirthdayData, Year, PIT_CLDR2_BIRTHDAY_YEAR),
    CLDR_FIELD(IQclBirthdayData, Secrecy, PIT_CLDR2_BIRTHDAY_SECRECY),
    CLDR_FIELD(IQclBirthdayData, Priority, PIT_CLDR2_BIRTHDAY_PRIORITY),
};
// Has an alarm type but no alarm time.
constexpr CalendarField kReminderFields[] = {
    CLDR_FIELD(IQclReminderData, Date, PIT_CLDR2_REMINDER_DATE),
    CLDR_FIELD(IQclReminderData, Note, PIT_CLDR2_REMINDER_NOTE),
    CLDR_FIELD(IQclReminderData, AlarmType, PIT_CLDR2_REMINDER_ALARM_TYPE),
};

#undef CLDR_FIELD

}  // namespace

// Searches in table order and returns a pointer into the static table, which stays valid for the
// whole run. Null means that the interface has no such field.
const CalendarField* CalendarInterface::Find(int pit) const {
  for (const CalendarField& field : fields) {
    if (field.pit == pit) return &field;
  }
  return nullptr;
}

namespace calendar {

using tsl::com::InterfaceId;

// The IID and the table must name the same interface, because the accessors cast to the table's
// interface without a check. The extern declarations in the header give these const objects
// external linkage, so the include has to stay.
const CalendarInterface kLegacyMeeting{InterfaceId<IQclLegacyMeetingData>, kLegacyMeetingFields};
const CalendarInterface kLegacyCall{InterfaceId<IQclLegacyCallData>, kLegacyCallFields};
const CalendarInterface kLegacyMemo{InterfaceId<IQclLegacyMemoData>, kLegacyMemoFields};
const CalendarInterface kLegacyBirthday{InterfaceId<IQclLegacyBirthdayData>, kLegacyBirthdayFields};
const CalendarInterface kIndexedMeeting{InterfaceId<IQclIndexedMeetingData>, kIndexedMeetingFields};
const CalendarInterface kIndexedCall{InterfaceId<IQclIndexedCallData>, kIndexedCallFields};
const CalendarInterface kIndexedMemo{InterfaceId<IQclIndexedMemoData>, kIndexedMemoFields};
const CalendarInterface kIndexedBirthday{InterfaceId<IQclIndexedBirthdayData>, kIndexedBirthdayFields};
const CalendarInterface kMeeting{InterfaceId<IQclMeetingData>, kMeetingFields};
const CalendarInterface kCall{InterfaceId<IQclCallData>, kCallFields};
const CalendarInterface kMemo{InterfaceId<IQclMemoData>, kMemoFields};
const CalendarInterface kBirthday{InterfaceId<IQclBirthdayData>, kBirthdayFields};
const CalendarInterface kReminder{InterfaceId<IQclReminderData>, kReminderFields};

tsl::com::ComPtr<IUnknown> Query(IUnknown* data, const CalendarInterface& kind) {
  tsl::com::ComPtr<IUnknown> result;
  // A null object gives the same null result as one that refuses the interface.
  if (data == nullptr) return result;
  void* raw = nullptr;
  // QueryInterface has already added a reference for the caller. Attach takes it over without
  // adding another, and the returned pointer releases it.
  if (SUCCEEDED(data->QueryInterface(kind.iid, &raw)) && raw != nullptr) {
    // Every field interface derives from IUnknown alone, so the pointer serves as both.
    result.Attach(static_cast<IUnknown*>(raw));
  }
  return result;
}

// The type chosen here must be the one PutThunk expects for the same vt, or the write ends in
// E_INVALIDARG. The default case serves VT_BSTR.
CalendarValue ValueOf(const CPropertyPhoneItem& child, VARTYPE vt) {
  switch (vt) {
    case VT_DATE: return child.GetDouble();
    case VT_I4: return child.GetLong();
    case VT_BOOL: return child.GetShort();
    default: return child.GetString();
  }
}

void StoreRead(CPropertyPhoneItem& child, const CalendarValue& value) {
  // The type held in the variant selects the SetRead overload.
  std::visit([&](const auto& v) { SetRead(child, v); }, value);
}

}  // namespace calendar

// The calendar's QCL objects: the indexed calendar service, the legacy calendar service with the
// identity service's capability interface, the calendar service and its calendar items, the
// entry objects they hand out, and the data objects with one field interface per entry kind
// and access path.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "qcl/QclServices.h"

// The legacy calendar's scan ends at the first empty location, which answers one of these.
inline constexpr LONG QCL_ERROR_CALENDAR_EMPTY = 0x1E01;
inline constexpr LONG QCL_ERROR_CALENDAR_NONE = 0;
// WriteEntry and AddItem: no free location is left.
inline constexpr LONG QCL_ERROR_CALENDAR_FULL = 0x1E04;
// The legacy calendar holds its entries at locations 1 to 49.
inline constexpr LONG QCL_LEGACY_CALENDAR_LOCATIONS = 49;
// QueryCapability's number for "the legacy calendar can be read".
inline constexpr LONG QCL_CAPABILITY_LEGACY_CALENDAR = 26;
// An entry object's type before SetType.
inline constexpr LONG QCL_CALENDAR_NO_TYPE = -1;

// Type codes of the indexed and legacy services: both ranges are read, the upper one written.
inline constexpr LONG QCL_ICAL_MEETING = 4;
inline constexpr LONG QCL_ICAL_CALL = 5;
inline constexpr LONG QCL_ICAL_MEMO = 6;
inline constexpr LONG QCL_ICAL_BIRTHDAY = 7;
// Type codes of the calendar service.
inline constexpr LONG QCL_CAL_MEETING = 1;
inline constexpr LONG QCL_CAL_CALL = 2;
inline constexpr LONG QCL_CAL_BIRTHDAY = 4;
inline constexpr LONG QCL_CAL_MEMO = 8;
inline constexpr LONG QCL_CAL_REMINDER = 512;

// How a setter takes its value: texts by reference, numbers by value.
template <class T>
struct QclInType {
  using type = T;
};
template <>
struct QclInType<BSTR> {
  using type = const BSTR&;
};
template <class T>
using QclIn = typename QclInType<T>::type;

// Fields of the data-object interfaces, in their order, as X(arg, Name, Type): each field has
// Get<Name>(Type*) and Set<Name>(QclIn<Type>). Dates are OLE dates, the audio flag a VARIANT_BOOL.
#define QCL_LEGACY_MEETING_FIELDS(X, A) X(A, Date, DATE) X(A, Text, BSTR) X(A, AlarmDate, DATE)
#define QCL_LEGACY_CALL_FIELDS(X, A) X(A, Date, DATE) X(A, Number, BSTR) X(A, AlarmDate, DATE) X(A, Name, BSTR)
#define QCL_LEGACY_MEMO_FIELDS(X, A) X(A, Date, DATE) X(A, Text, BSTR) X(A, AlarmDate, DATE)
#define QCL_LEGACY_BIRTHDAY_FIELDS(X, A) X(A, Date, DATE) X(A, AlarmDate, DATE) X(A, Name, BSTR)
#define QCL_INDEXED_MEETING_FIELDS(X, A) \
  X(A, Date, DATE) X(A, Text, BSTR) X(A, AlarmDate, DATE) X(A, Recurrence, LONG)
#define QCL_INDEXED_CALL_FIELDS(X, A) \
  X(A, Date, DATE) X(A, Number, BSTR) X(A, AlarmDate, DATE) X(A, Name, BSTR) X(A, Recurrence, LONG)
#define QCL_INDEXED_MEMO_FIELDS(X, A) X(A, Date, DATE) X(A, Text, BSTR) X(A, Recurrence, LONG)
#define QCL_INDEXED_BIRTHDAY_FIELDS(X, A) \
  X(A, Date, DATE) X(A, AlarmDate, DATE) X(A, Name, BSTR) X(A, Audio, VARIANT_BOOL)
#define QCL_MEETING_FIELDS(X, A)                                                                            \
  X(A, EndTime, DATE) X(A, StartTime, DATE) X(A, Subject, BSTR) X(A, AlarmTime, LONG) X(A, Recurrence, LONG) \
  X(A, AlarmType, LONG) X(A, Secrecy, LONG) X(A, Priority, LONG) X(A, Location, BSTR)
#define QCL_CALL_FIELDS(X, A)                                                                              \
  X(A, CallDate, DATE) X(A, Number, BSTR) X(A, Name, BSTR) X(A, AlarmType, LONG) X(A, AlarmTime, LONG) \
  X(A, Secrecy, LONG) X(A, Priority, LONG) X(A, Recurrence, LONG)
#define QCL_MEMO_FIELDS(X, A)                                                                                \
  X(A, EndDate, DATE) X(A, StartDate, DATE) X(A, Message, BSTR) X(A, Recurrence, LONG) X(A, AlarmType, LONG) \
  X(A, AlarmTime, LONG) X(A, Secrecy, LONG) X(A, Priority, LONG)
#define QCL_BIRTHDAY_FIELDS(X, A)                                                                         \
  X(A, Birthday, DATE) X(A, AlarmTime, LONG) X(A, Name, BSTR) X(A, AlarmType, LONG) X(A, Year, LONG) \
  X(A, Secrecy, LONG) X(A, Priority, LONG)
#define QCL_REMINDER_FIELDS(X, A) X(A, Date, DATE) X(A, Note, BSTR) X(A, AlarmType, LONG)

// Every data-object interface as X(Name, FIELDS): the interface is IQcl<Name>.
#define QCL_CALENDAR_DATA_INTERFACES(X)                                                                  \
  X(LegacyMeetingData, QCL_LEGACY_MEETING_FIELDS) X(LegacyCallData, QCL_LEGACY_CALL_FIELDS)             \
  X(LegacyMemoData, QCL_LEGACY_MEMO_FIELDS) X(LegacyBirthdayData, QCL_LEGACY_BIRTHDAY_FIELDS)           \
  X(IndexedMeetingData, QCL_INDEXED_MEETING_FIELDS) X(IndexedCallData, QCL_INDEXED_CALL_FIELDS)         \
  X(IndexedMemoData, QCL_INDEXED_MEMO_FIELDS) X(IndexedBirthdayData, QCL_INDEXED_BIRTHDAY_FIELDS)       \
  X(MeetingData, QCL_MEETING_FIELDS) X(CallData, QCL_CALL_FIELDS) X(MemoData, QCL_MEMO_FIELDS)          \
  X(BirthdayData, QCL_BIRTHDAY_FIELDS) X(ReminderData, QCL_REMINDER_FIELDS)

#define QCL_DECLARE_DATA_FIELD(A, Name, Type)      \
  virtual HRESULT Get##Name(Type* value) = 0; \
  virtual HRESULT Set##Name(QclIn<Type> value) = 0;
#define QCL_DECLARE_DATA_INTERFACE(Name, FIELDS) \
  struct IQcl##Name : IUnknown {                 \
    FIELDS(QCL_DECLARE_DATA_FIELD, _)            \
  };
QCL_CALENDAR_DATA_INTERFACES(QCL_DECLARE_DATA_INTERFACE)
#undef QCL_DECLARE_DATA_INTERFACE
#undef QCL_DECLARE_DATA_FIELD

TSL_INTERFACE_ID(IQclLegacyMeetingData, "{832FDFEE-0192-4A0F-8AB7-659586C14611}")
TSL_INTERFACE_ID(IQclLegacyCallData, "{96F48791-C8A7-4D60-9693-BDA73390A48D}")
TSL_INTERFACE_ID(IQclLegacyMemoData, "{66A8D061-DDBA-432D-8C64-755224CD0B07}")
TSL_INTERFACE_ID(IQclLegacyBirthdayData, "{6934FDBE-A15C-4096-861C-6D169656E542}")
TSL_INTERFACE_ID(IQclIndexedMeetingData, "{F798D7CB-6BCB-48E2-9F0D-9DEA691DA065}")
TSL_INTERFACE_ID(IQclIndexedCallData, "{2220BB00-37F7-464A-ACB0-A4912205DF1E}")
TSL_INTERFACE_ID(IQclIndexedMemoData, "{309A7905-7969-46FB-9EB4-C4810CED004D}")
TSL_INTERFACE_ID(IQclIndexedBirthdayData, "{4EEEB751-71BD-4A51-B189-6C99C9E13917}")
TSL_INTERFACE_ID(IQclMeetingData, "{9304C0E6-B6B2-4464-8828-D22895CB9ADA}")
TSL_INTERFACE_ID(IQclCallData, "{88897371-0F59-4198-9E78-D8747A619D24}")
TSL_INTERFACE_ID(IQclMemoData, "{345597E5-C53E-42E4-A548-0BEB4859B1CF}")
TSL_INTERFACE_ID(IQclBirthdayData, "{9E9A6BE1-4CC5-49E7-B3FA-795F86DB8923}")
TSL_INTERFACE_ID(IQclReminderData, "{4549438A-BC9D-44DD-B45C-E29B0070DC20}")

// An entry of the indexed or the legacy calendar service: its type code and its data object,
// which answers the field interface of its kind.
struct IQclCalendarEntry : IUnknown {
  virtual HRESULT GetType(LONG* type) = 0;
  virtual HRESULT SetType(LONG type) = 0;
  virtual HRESULT GetData(IUnknown** data) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclCalendarEntry, "{02D7DBCF-482E-4695-A5A6-CA799964DD04}")

// An entry of the calendar service; created by ProgID for each entry written.
struct IQclCalendarItem : IUnknown {
  virtual HRESULT GetType(LONG* type) = 0;
  virtual HRESULT SetType(LONG type) = 0;
  virtual HRESULT GetData(IUnknown** data) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclCalendarItem, "{5C931BFE-18E5-4D4A-857D-3F63DC5C25D3}")
inline constexpr CLSID CLSID_QclCalendarItem = ::tsl::com::MakeGuid("{EEDDD201-CC46-43B1-85A2-5D7F175A97F4}");
inline constexpr char kQclCalendarItemProgId[] = "QuendaCL.CalendarItem";

struct IQclIndexedCalendarService : IUnknown {
  // A one-dimensional array of VT_I2 locations, one per stored entry.
  virtual HRESULT GetLocations(VARIANT* locations) = 0;
  // reserved is 0.0.
  virtual HRESULT GetCount(double reserved, SHORT* count) = 0;
  virtual HRESULT ReadEntry(LONG location, IQclCalendarEntry** entry) = 0;
  virtual HRESULT CreateEntry(IQclCalendarEntry** entry) = 0;
  // Stores an entry from CreateEntry at the lowest free location.
  virtual HRESULT WriteEntry(IQclCalendarEntry* entry, SHORT* location) = 0;
  // mode is 1: the one entry at the location.
  virtual HRESULT DeleteEntry(LONG mode, LONG location) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclLegacyCalendarService : IUnknown {
  // Locations 1 to QCL_LEGACY_CALENDAR_LOCATIONS; an empty one fails with QCL_ERROR_CALENDAR_EMPTY.
  virtual HRESULT ReadEntry(LONG location, IQclCalendarEntry** entry) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
  // Tells the phone that the entry just read was taken over.
  virtual HRESULT EntryDone() = 0;
};

// The identity service's answers about what a first-generation phone can do.
struct IQclCapabilities : IUnknown {
  virtual HRESULT QueryCapability(LONG capability, SHORT* flag) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclCapabilities, "{ABEAE503-DAC0-4370-9555-91EDAAAE0ABC}")

struct IQclCalendarService : IUnknown {
  // A one-dimensional array of VT_I4 locations of the entries of one kind.
  virtual HRESULT GetLocations(LONG type, VARIANT* locations) = 0;
  virtual HRESULT GetItem(LONG location, IQclCalendarItem** item) = 0;
  // Stores a calendar item whose type is set as a new entry.
  virtual HRESULT AddItem(IQclCalendarItem* item, LONG* location) = 0;
  virtual HRESULT DeleteAll(LONG type) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

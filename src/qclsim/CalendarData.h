// The data object of a calendar entry: the fields of one entry, shared with the entry object
// that handed it out. It answers the field interface of the entry's kind on its path (fixed
// when it is handed out) and no other; its calls are counted as "<Interface>.<Method>", e.g.
// "IndexedMeetingData.GetDate".
#pragma once

#include <memory>
#include <string_view>

#include "qcl/QclCalendar.h"
#include "qclsim/CalendarCall.h"
#include "qclsim/CalendarSections.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

// Every field name of the interfaces once, with its type: one method pair serves every
// interface that has the field.
#define QCLSIM_CALENDAR_FIELDS(X)                                                                              \
  X(_, Date, DATE) X(_, Text, BSTR) X(_, AlarmDate, DATE) X(_, Number, BSTR) X(_, Name, BSTR)                 \
  X(_, Recurrence, LONG) X(_, Audio, VARIANT_BOOL) X(_, EndTime, DATE) X(_, StartTime, DATE)                  \
  X(_, Subject, BSTR) X(_, AlarmTime, LONG) X(_, AlarmType, LONG) X(_, Secrecy, LONG) X(_, Priority, LONG)   \
  X(_, Location, BSTR) X(_, CallDate, DATE) X(_, EndDate, DATE) X(_, StartDate, DATE) X(_, Message, BSTR)    \
  X(_, Birthday, DATE) X(_, Year, LONG) X(_, Note, BSTR)

class CCalendarData final
    : public CSimObject<IQclLegacyMeetingData, IQclLegacyCallData, IQclLegacyMemoData, IQclLegacyBirthdayData,
                        IQclIndexedMeetingData, IQclIndexedCallData, IQclIndexedMemoData, IQclIndexedBirthdayData,
                        IQclMeetingData, IQclCallData, IQclMemoData, IQclBirthdayData, IQclReminderData> {
 public:
  // layout null: the entry's type has no kind on this path, and only IUnknown is answered.
  CCalendarData(std::shared_ptr<CalendarRecord> record, CalendarPath path, const CalendarInterfaceLayout* layout)
      : record_(std::move(record)), path_(path), layout_(layout) {}

  HRESULT QueryInterface(REFIID iid, void** out) override;

#define QCLSIM_DATA_METHODS(A, Name, Type)                                                         \
  HRESULT Get##Name(Type* value) override { return GetField("Get" #Name, #Name, value); } \
  HRESULT Set##Name(QclIn<Type> value) override { return SetField("Set" #Name, #Name, value); }
  QCLSIM_CALENDAR_FIELDS(QCLSIM_DATA_METHODS)
#undef QCLSIM_DATA_METHODS

 private:
  template <class T>
  HRESULT GetField(std::string_view method, std::string_view field, T* value);
  template <class T>
  HRESULT SetField(std::string_view method, std::string_view field, const T& value);
  CCall EnterField(std::string_view method);

  std::shared_ptr<CalendarRecord> record_;  // guarded by the model lock
  CalendarPath path_;
  const CalendarInterfaceLayout* layout_;
};

}  // namespace tsl::qclsim

// The entry objects of the calendar: an entry of the indexed or legacy calendar service (a copy
// of an entry read, or a new one to write) and the calendar service's calendar item, created by
// ProgID. Both hold a type code and hand out the entry's data object.
#pragma once

#include <memory>

#include "qcl/QclCalendar.h"
#include "qclsim/CalendarCall.h"
#include "qclsim/CalendarSections.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

template <class Interface, CalendarPath kPath>
class CCalendarEntryObject final : public CSimObject<Interface> {
 public:
  CCalendarEntryObject() : record_(std::make_shared<CalendarRecord>(CalendarRecord{QCL_CALENDAR_NO_TYPE, {}})) {}
  CCalendarEntryObject(CalendarPath path, const CalendarRecord& record)
      : record_(std::make_shared<CalendarRecord>(record)), path_(path) {}

  HRESULT GetType(LONG* type) override;
  HRESULT SetType(LONG type) override;
  HRESULT GetData(IUnknown** data) override;
  HRESULT GetAdapterError(LONG* error) override;

  // What WriteEntry and AddItem store; read under the model lock.
  const CalendarRecord& Record() const { return *record_; }
  CalendarPath Path() const { return path_; }

 private:
  static constexpr const char* kName = kPath == CalendarPath::Service ? "CalendarItem" : "CalendarEntry";
  std::shared_ptr<CalendarRecord> record_;  // shared with the data objects handed out
  CalendarPath path_ = kPath;
};

using CCalendarEntry = CCalendarEntryObject<IQclCalendarEntry, CalendarPath::Indexed>;
using CCalendarItem = CCalendarEntryObject<IQclCalendarItem, CalendarPath::Service>;

}  // namespace tsl::qclsim

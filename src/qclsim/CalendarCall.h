// The calendar's objects report into one adapter error per calendar, as the phone's adapter
// does: a failed call of an entry or a data object is what its service's GetAdapterError tells.
#pragma once

#include <string_view>

#include "qclsim/CalendarSections.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

// The last adapter error of the calendar of a path; guarded by the model lock.
inline LONG& CalendarAdapterError(CalendarPath path) {
  static LONG errors[3] = {0, 0, 0};
  return errors[static_cast<int>(path)];
}

inline CCall EnterCalendar(std::string_view operation, Needs needs, CalendarPath path) {
  return CCall(operation, needs, CalendarAdapterError(path));
}

inline HRESULT CalendarAdapterErrorOf(std::string_view operation, CalendarPath path, LONG* error) {
  CCall call = EnterCalendar(operation, Needs::Nothing, path);
  return Answer(call, error, [&] { return CalendarAdapterError(path); });
}

}  // namespace tsl::qclsim

// The indexed calendar service of the current models without the calendar service: entries at
// 16-bit locations, of the types 0-3 or 4-7.
#pragma once

#include "qcl/QclCalendar.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CIndexedCalendarService final : public CSimObject<IQclIndexedCalendarService> {
 public:
  HRESULT GetLocations(VARIANT* locations) override;
  HRESULT GetCount(double reserved, SHORT* count) override;
  HRESULT ReadEntry(LONG location, IQclCalendarEntry** entry) override;
  HRESULT CreateEntry(IQclCalendarEntry** entry) override;
  HRESULT WriteEntry(IQclCalendarEntry* entry, SHORT* location) override;
  HRESULT DeleteEntry(LONG mode, LONG location) override;
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim

// The calendar service of the current models ("QuendaCL.CalendarService"): entries of five
// kinds, listed and cleared kind by kind.
#pragma once

#include "qcl/QclCalendar.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CCalendarService final : public CSimObject<IQclCalendarService> {
 public:
  HRESULT GetLocations(LONG type, VARIANT* locations) override;
  HRESULT GetItem(LONG location, IQclCalendarItem** item) override;
  HRESULT AddItem(IQclCalendarItem* item, LONG* location) override;
  HRESULT DeleteAll(LONG type) override;
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim

// The calendar of the first-generation models: read only, entries at locations 1 to 49.
#pragma once

#include "qcl/QclCalendar.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CLegacyCalendarService final : public CSimObject<IQclLegacyCalendarService> {
 public:
  HRESULT ReadEntry(LONG location, IQclCalendarEntry** entry) override;
  HRESULT GetAdapterError(LONG* error) override;
  // The phone only acknowledges it; the entry stays.
  HRESULT EntryDone() override;
};

}  // namespace tsl::qclsim

// A first-generation call entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarCallTo : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarCallTo)
};

// A second-generation call entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarCallTo2 : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarCallTo2)
};

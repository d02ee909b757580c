// A second-generation reminder entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarReminder2 : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarReminder2)
};

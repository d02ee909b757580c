// A first-generation birthday entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarBirthday : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarBirthday)
};

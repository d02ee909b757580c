// A second-generation birthday entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarBirthday2 : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarBirthday2)
};

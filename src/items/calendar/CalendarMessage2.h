// A second-generation memo entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarMessage2 : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarMessage2)
};

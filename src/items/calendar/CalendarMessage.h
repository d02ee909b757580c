// A first-generation memo entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarMessage : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarMessage)
};

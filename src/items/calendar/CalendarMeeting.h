// A first-generation meeting entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarMeeting : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarMeeting)
};

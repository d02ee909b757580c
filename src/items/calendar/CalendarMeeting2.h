// A second-generation meeting entry.
#pragma once

#include "items/calendar/CalendarItem.h"

class CCalendarMeeting2 : public CCalendarItem {
  DECLARE_PHONE_ITEM(CCalendarMeeting2)
};

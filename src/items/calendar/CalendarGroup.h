// The calendar group: the calendar, the to-do list and the notes.
#pragma once

#include "items/GroupPhoneItem.h"

class CCalendarGroup : public CGroupPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarGroup)
};

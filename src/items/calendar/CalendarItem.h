// The common base of the calendar entry classes; its own map is empty.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarItem : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarItem)
};

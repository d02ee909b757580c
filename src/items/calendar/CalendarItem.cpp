#include "items/calendar/CalendarItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {kEndOfMap};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarItem, CObjectPhoneItem, kRows)

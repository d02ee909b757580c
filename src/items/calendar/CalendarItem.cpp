#include "items/calendar/CalendarItem.h"
#include "items/Pits.h"

namespace {
constexpr PropertyDescriptor kRows[] = {kEndOfMap};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarItem, CObjectPhoneItem, kRows)

void CCalendarItem::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

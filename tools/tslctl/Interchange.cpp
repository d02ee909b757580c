#include "tslctl/Interchange.h"

#include <iterator>

namespace tslctl::interchange {

namespace {

// A mobile is a mobile whatever else it is; then the kinds of two types, so that "home,voice"
// is not taken for the plain "voice".
constexpr NumberKind kNumberKinds[] = {
    {PIT_CONTACT_MOBILE_NUMBER, "cell"},     {PIT_CONTACT_HOME_NUMBER, "home,voice"},
    {PIT_CONTACT_WORK_NUMBER, "work,voice"}, {PIT_CONTACT_FAX_NUMBER, "fax"},
    {PIT_CONTACT_CAR_NUMBER, "x-car"},       {PIT_CONTACT_OFFICE_NUMBER, "x-office"},
    {PIT_CONTACT_PAGER_NUMBER, "pager"},     {PIT_CONTACT_MODEM_NUMBER, "x-modem"},
    {PIT_CONTACT_PHONE_NUMBER, "x-phone"},   {PIT_CONTACT_STANDARD_NUMBER, "voice"},
};

// The order matters: RecurrenceHoursFromCode takes a code as a position in this table, so code 3
// means 336 hours. An entry put in the middle would change the meaning of the codes after it.
constexpr Recurrence kRecurrences[] = {
    {24, "FREQ=DAILY"},
    {168, "FREQ=WEEKLY"},
    {336, "FREQ=WEEKLY;INTERVAL=2"},
    {65535, "FREQ=YEARLY"},
};

constexpr long long kEpochDay = 693899;  // 1899-12-30, counted in days from 0000-03-01

}  // namespace

std::span<const NumberKind> NumberKinds() { return kNumberKinds; }

std::span<const Recurrence> Recurrences() { return kRecurrences; }

const char* BirthdayRule(const tslformat::DateTime& date) {
  return date.month == 2 && date.day == 29 ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "FREQ=YEARLY";
}

int RecurrenceHoursFromCode(int code) {
  return code >= 1 && code <= static_cast<int>(std::size(kRecurrences)) ? kRecurrences[code - 1].hours : 0;
}

int IcalPriorityFromTodo(int priority) {
  switch (priority) {
    case 1: return 1;
    case 2: return 5;
    case 3: return 9;
    default: return 0;
  }
}

int TodoPriorityFromIcal(int priority) {
  if (priority >= 1 && priority <= 4) return 1;
  if (priority >= 6 && priority <= 9) return 3;
  return 2;  // 5, and 0 (no priority given)
}

// Days from civil dates, counted from 1899-12-30 as the backup's dates are.
long long DayNumber(const tslformat::DateTime& date) {
  long long y = date.year;
  const long long m = date.month;
  // The year is taken to start in March, so that a leap day falls at its end. 1900-01-01 becomes
  // month 10 of 1899, counted from March as 0, and comes out as day 2.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - kEpochDay;
}

tslformat::DateTime FromDayNumber(long long days, int minuteOfDay) {
  const long long z = days + kEpochDay;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), minuteOfDay / 60, minuteOfDay % 60};
}

long long MinutesOf(const tslformat::DateTime& date) {
  return DayNumber(date) * 1440 + date.hour * 60 + date.minute;
}

tslformat::DateTime FromMinutes(long long minutes) {
  long long days = minutes / 1440;
  long long rest = minutes % 1440;
  // Division truncates toward zero, so times before the epoch need a step down: minute -1 gives
  // day 0 and rest -1, which becomes minute 1439 of day -1, 1899-12-29 23:59.
  if (rest < 0) {
    rest += 1440;
    --days;
  }
  return FromDayNumber(days, static_cast<int>(rest));
}

}  // namespace tslctl::interchange

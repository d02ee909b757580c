// What export and import agree on: how the phone's fields meet vCard and iCalendar properties,
// and the private properties that carry what the standard ones cannot, so that a round trip
// gives the phone back what it had.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "tslformat/BackupFormat.h"
#include "tslformat/Pits.h"

namespace tslctl::interchange {

// A number kind: its PIT and its TEL TYPE values. On import a TEL takes the first kind whose types
// it all has (a type "x-car" also matches "car", as older versions write it); failing that the
// kind of its first type alone, then the standard number.
struct NumberKind {
  int pit;
  const char* types;  // TYPE parameter value as written, e.g. "home,voice"
};
std::span<const NumberKind> NumberKinds();
// The PIT of a TEL property's TYPE values (checked by `hasType`).
template <class HasType>
int NumberPitFor(HasType hasType);

// Private vCard and iCalendar properties and parameters.
inline constexpr const char* kGroupParameter = "X-TESSEL-GROUP";        // CATEGORIES: the caller group's number
inline constexpr const char* kGroupIdProperty = "X-TESSEL-GROUP-ID";    // a group card's number
inline constexpr const char* kMemoryProperty = "X-TESSEL-MEMORY";       // "SIM" for a SIM contact
inline constexpr const char* kKindProperty = "X-TESSEL-KIND";           // the calendar entry's kind
inline constexpr const char* kNumberProperty = "X-TESSEL-NUMBER";       // a call's number
inline constexpr const char* kNameProperty = "X-TESSEL-NAME";           // a call's name
inline constexpr const char* kBirthYearProperty = "X-TESSEL-BIRTH-YEAR";
inline constexpr const char* kSecrecyProperty = "X-TESSEL-SECRECY";
inline constexpr const char* kPriorityProperty = "X-TESSEL-PRIORITY";   // an entry's own priority value
inline constexpr const char* kAlarmTypeProperty = "X-TESSEL-ALARM-TYPE";
inline constexpr const char* kRecurrenceProperty = "X-TESSEL-RECURRENCE";  // hours, where no RRULE fits
inline constexpr const char* kNoteTypeProperty = "X-TESSEL-NOTE-TYPE";

// Recurrence in hours (the second generation's form) and the RRULE that says the same.
struct Recurrence {
  int hours;
  const char* rule;
};
std::span<const Recurrence> Recurrences();
// A birthday's yearly rule. One on 29 February falls on the month's last day, so that it comes every
// year: a plain FREQ=YEARLY from that day would come only in leap years.
const char* BirthdayRule(const tslformat::DateTime& date);
// The first generation's code as hours, and back (0: none).
int RecurrenceHoursFromCode(int code);

// To-do priorities 1 (high) to 3 (low) and the iCalendar PRIORITY (1 highest .. 9 lowest).
int IcalPriorityFromTodo(int priority);  // 0 when the value has no iCalendar equal
int TodoPriorityFromIcal(int priority);

// Days and minutes to and from the backup's dates.
long long DayNumber(const tslformat::DateTime& date);
tslformat::DateTime FromDayNumber(long long days, int minuteOfDay);
long long MinutesOf(const tslformat::DateTime& date);  // since the day number's epoch
tslformat::DateTime FromMinutes(long long minutes);

template <class HasType>
int NumberPitFor(HasType hasType) {
  for (const NumberKind& kind : NumberKinds()) {
    const std::string types = kind.types;
    const std::size_t comma = types.find(',');
    if (hasType(types.substr(0, comma)) && (comma == std::string::npos || hasType(types.substr(comma + 1))))
      return kind.pit;
  }
  // Looser: a kind named by its first type alone (TEL;TYPE=home is a home number).
  for (const NumberKind& kind : NumberKinds()) {
    const std::string types = kind.types;
    if (types.find(',') != std::string::npos && hasType(types.substr(0, types.find(',')))) return kind.pit;
  }
  return PIT_CONTACT_STANDARD_NUMBER;
}

}  // namespace tslctl::interchange

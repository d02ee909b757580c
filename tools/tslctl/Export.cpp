/*
 * Turns the phonebook, calendar and message parts of a backup folder into a vCard file, an
 * iCalendar file and a JSON file. Export loads the parts as records under a read lock, hands each
 * part it found to its converter and writes the resulting text to the output folder. The three
 * converters work only on records in memory, and the small readers at the top turn a record's
 * fields into text, numbers and dates, with an empty optional for what is missing or unusable.
 * What the standard formats have no place for goes into private properties named in the
 * interchange tables, or is dropped. Calendar records pass through libical components, whose
 * ownership moves from child to parent as they are added.
 */
#include "tslctl/Export.h"

#include <libical/ical.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

#include "platform/bstr.h"
#include "tslctl/Failure.h"
#include "tslctl/Format.h"
#include "tslctl/Interchange.h"
#include "tslctl/Items.h"
#include "tslctl/BackupFolder.h"
#include "tslctl/Sha256.h"
#include "tslctl/VCard.h"
#include "tslformat/Pits.h"

namespace fs = std::filesystem;
using tslformat::DateTime;
using tslformat::Record;

namespace tslctl {

namespace {

namespace ic = interchange;

std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

std::string TextOf(const Record& record, int pit) { return Utf8(record.Text(pit)); }

// A missing field and one that is not a plain number both come back empty, so a caller that writes
// value_or(0) treats the two alike.
std::optional<long long> NumberOf(const Record& record, int pit) {
  const std::u16string* text = record.Find(pit);
  if (!text || !tslformat::IsPlainNumber(*text)) return std::nullopt;
  return tslformat::DecimalValue(*text);
}

// Missing, unparsable and unset dates all come back empty; callers need only one test before they
// use the date.
std::optional<DateTime> DateOf(const Record& record, int pit) {
  const std::u16string* text = record.Find(pit);
  if (!text) return std::nullopt;
  std::optional<DateTime> date = tslformat::ParseDate(*text);
  // 1899-12-30 00:00 is the backup's "not set".
  if (date && *date == DateTime{}) return std::nullopt;
  return date;
}

// ---- vCard

// A TEL value as a tel: URI; '#' and '%' would end or start an escape in a URI.
std::string TelUri(const std::string& number) {
  std::string uri = "tel:";
  for (char c : number) {
    // The number *100# becomes tel:*100%23. A space is encoded too, since a URI cannot hold one;
    // everything else passes as it is.
    if (c == '#') uri += "%23";
    else if (c == '%') uri += "%25";
    else if (c == ' ') uri += "%20";
    else uri += c;
  }
  return uri;
}

// The result points into the shared table. Null means that the field is not a phone number, and
// ContactCard then tries its other cases.
const ic::NumberKind* NumberKindOf(int pit) {
  for (const ic::NumberKind& kind : ic::NumberKinds())
    if (kind.pit == pit) return &kind;
  return nullptr;
}

// Builds one card by walking the contact's values in their stored order, so a field that occurs
// several times gives several lines. groupNames must already hold the whole phonebook's groups.
std::string ContactCard(const Record& contact, const std::map<long long, std::string>& groupNames) {
  using vcard::ContentLine;
  using vcard::Escape;
  std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  // Written even for an empty name, because vCard 4.0 requires an FN in every card.
  card += ContentLine("FN", Escape(TextOf(contact, PIT_CONTACT_NAME)));
  for (const tslformat::Value& value : contact.values) {
    // The value is taken out of the backup's own escaping first; vcard::Escape then applies the
    // card's. Skipping this step would carry the backup's escapes into the card as text.
    const std::string text = Utf8(tslformat::UnescapeText(value.text));
    if (const ic::NumberKind* kind = NumberKindOf(value.pit)) {
      const std::string types = kind->types;
      // A list of types has to be quoted because of its comma: a,b is written as TYPE="a,b", a
      // single type without quotes.
      const std::string type = types.find(',') == std::string::npos ? types : "\"" + types + "\"";
      card += ContentLine("TEL;VALUE=uri;TYPE=" + type, TelUri(text));
      continue;
    }
    switch (value.pit) {
      case PIT_CONTACT_ADDITIONAL_NAME: card += ContentLine("NICKNAME", Escape(text)); break;
      case PIT_CONTACT_EMAIL_ADDRESS: card += ContentLine("EMAIL", Escape(text)); break;
      // The phone keeps an address as one text: the street part holds it whole.
      case PIT_CONTACT_POST_ADDRESS: card += ContentLine("ADR", ";;" + Escape(text) + ";;;;"); break;
      // A URL is a URI value and not text, so it is written without the text escaping.
      case PIT_CONTACT_WEB_ADDRESS: card += ContentLine("URL", text); break;
      case PIT_CONTACT_NOTE: card += ContentLine("NOTE", Escape(text)); break;
      case PIT_CONTACT_GROUP_ID: {
        const auto id = NumberOf(contact, PIT_CONTACT_GROUP_ID);
        // Group 0 and an unreadable number both mean no group, and the card then has no CATEGORIES
        // line.
        if (!id || *id == 0) break;
        const auto name = groupNames.find(*id);
        // The number goes along as a parameter, because the name alone would not identify the
        // group. A contact in group 5 without a caller group record gets the name "Group 5".
        card += ContentLine(std::string("CATEGORIES;") + ic::kGroupParameter + "=" + std::to_string(*id),
                            Escape(name != groupNames.end() ? name->second : "Group " + std::to_string(*id)));
        break;
      }
      default: break;  // the phone's own fields, which no card carries
    }
  }
  // Contacts from the SIM and from the phone end up in the same file; this line is what still
  // tells them apart.
  if (contact.pit == PIT_CONTACT_SIM) card += ContentLine(ic::kMemoryProperty, "SIM");
  return card + "END:VCARD\r\n";
}

// ---- iCalendar

struct ComponentDeleter {
  // Frees the component with everything added to it, so only a component without a parent may be
  // held by a Component.
  void operator()(icalcomponent* component) const noexcept { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

icaltimetype IcalTime(const DateTime& date, bool dateOnly) {
  // The null time has no zone, and none is set: the entry is written as local time without an
  // offset. Seconds stay 0.
  icaltimetype time = icaltime_null_time();
  time.year = date.year;
  time.month = date.month;
  time.day = date.day;
  if (dateOnly) {
    // With is_date set, libical writes a DATE without a time of day, so hour and minute are left
    // at 0.
    time.is_date = 1;
  } else {
    time.hour = date.hour;
    time.minute = date.minute;
  }
  return time;
}

// A date of the backup is a whole day when it falls at midnight.
bool IsWholeDay(const DateTime& date) { return date.hour == 0 && date.minute == 0; }

void AddX(icalcomponent* component, const char* name, const std::string& value) {
  icalproperty* property = icalproperty_new_x(value.c_str());
  icalproperty_set_x_name(property, name);
  // From here on the component owns the property and frees it with itself.
  icalcomponent_add_property(component, property);
}

// A field that is missing or not a number leaves no property at all, which keeps it distinct from
// a stored 0.
void AddNumberX(icalcomponent* component, const char* name, const Record& record, int pit) {
  if (const auto value = NumberOf(record, pit)) AddX(component, name, std::to_string(*value));
}

// The alarm of an entry, `minutes` before its start (or at it), with sound or without.
void AddAlarm(icalcomponent* event, long long minutes, bool audio, const std::string& description) {
  icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
  icalcomponent_add_property(alarm, icalproperty_new_action(audio ? ICAL_ACTION_AUDIO : ICAL_ACTION_DISPLAY));
  // The trigger is relative to the start and in seconds, negative for before it: 15 minutes give
  // -900. An alarm later than the start comes in as negative minutes and gives a positive trigger.
  icalcomponent_add_property(alarm, icalproperty_new_trigger(icaltriggertype_from_int(static_cast<int>(-minutes * 60))));
  // iCalendar requires a description in a DISPLAY alarm but not in an AUDIO one, which is why
  // callers with sound may pass an empty text.
  if (!audio) icalcomponent_add_property(alarm, icalproperty_new_description(description.c_str()));
  icalcomponent_add_component(event, alarm);
}

// The second generation's alarm type and minutes: a VALARM when both say there is one, else the
// private properties keep what there is.
void AddSecondAlarm(icalcomponent* event, const Record& record, int typePit, int minutesPit, const std::string& text) {
  // A missing type counts as 0, no alarm, and then nothing is written, whatever the minutes say.
  const long long type = NumberOf(record, typePit).value_or(0);
  // A minutesPit of 0 stands for a record kind without a minutes field; its alarm is at the start
  // itself. A field that exists but cannot be read stays empty and so gives no VALARM.
  const std::optional<long long> minutes = minutesPit ? NumberOf(record, minutesPit) : std::optional<long long>(0);
  // -1 in the minutes means that no alarm time is set. Type 1 with -1 therefore keeps only the
  // private type property, while type 1 with 10 gives a DISPLAY alarm ten minutes before.
  if (type != 0 && minutes && *minutes != -1) {
    AddAlarm(event, *minutes, type == 2, text);
    // Only type 2 sounds, and the others become DISPLAY alarms. The action alone cannot express a
    // type other than 1 or 2, so the number is kept beside it.
    if (type != 1 && type != 2) AddX(event, ic::kAlarmTypeProperty, std::to_string(type));
  } else if (type != 0) {
    AddX(event, ic::kAlarmTypeProperty, std::to_string(type));
  }
}

// Takes the interval in hours, 0 for none. Intervals in the interchange table become an RRULE;
// another number is kept unchanged in a private property, so that it is not lost.
void AddRecurrence(icalcomponent* event, long long hours) {
  if (hours == 0) return;
  for (const ic::Recurrence& recurrence : ic::Recurrences()) {
    if (recurrence.hours == hours) {
      icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(recurrence.rule)));
      return;
    }
  }
  AddX(event, ic::kRecurrenceProperty, std::to_string(hours));
}

void AddBirthdayRecurrence(icalcomponent* event, const std::optional<DateTime>& date) {
  // The rule is chosen from the date itself; without a date it is a plain yearly one.
  const char* rule = date ? ic::BirthdayRule(*date) : "FREQ=YEARLY";
  icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule)));
}

void AddSecrecyAndPriority(icalcomponent* event, const Record& record, int secrecyPit, int priorityPit) {
  AddNumberX(event, ic::kSecrecyProperty, record, secrecyPit);
  AddNumberX(event, ic::kPriorityProperty, record, priorityPit);
}

// Without a start no DTSTART is written. dateOnly must be the same here and in SetEnd for one
// entry, as iCalendar wants both values of the same type.
void SetStart(icalcomponent* event, const std::optional<DateTime>& start, bool dateOnly) {
  if (start) icalcomponent_add_property(event, icalproperty_new_dtstart(IcalTime(*start, dateOnly)));
}

// A whole-day entry ends the day after its last day.
void SetEnd(icalcomponent* event, const std::optional<DateTime>& end, bool dateOnly) {
  if (!end) return;
  DateTime last = *end;
  // DTEND is exclusive in iCalendar: a last day of 31 May is written as 1 June. Going through the
  // day number carries the step over the ends of months and years.
  if (dateOnly) last = ic::FromDayNumber(ic::DayNumber(last) + 1, 0);
  icalcomponent_add_property(event, icalproperty_new_dtend(IcalTime(last, dateOnly)));
}

// Turns the first generation's alarm date into the minutes that AddAlarm expects: a start at 10:00
// and an alarm at 09:45 give 15. When either date is missing the result is 0, an alarm at the
// start.
long long MinutesBefore(const std::optional<DateTime>& start, const std::optional<DateTime>& alarm) {
  return start && alarm ? ic::MinutesOf(*start) - ic::MinutesOf(*alarm) : 0;
}

// The component of one calendar record, or none for a record that is not an entry.
Component CalendarComponent(const Record& r) {
  // Several kinds of record become a VEVENT; the private kind property set here is what
  // distinguishes them afterwards.
  const auto event = [](const char* kind) {
    Component c(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    AddX(c.get(), ic::kKindProperty, kind);
    return c;
  };
  const auto summary = [](icalcomponent* c, const std::string& text) {
    if (!text.empty()) icalcomponent_add_property(c, icalproperty_new_summary(text.c_str()));
  };
  // Stays null unless a case below fills it, and null is how the caller learns that the record is
  // not an entry.
  Component c;
  switch (r.pit) {
    case PIT_CLDR2_MEETING: {
      c = event("MEETING");
      const auto start = DateOf(r, PIT_CLDR2_MEETING_START_TIME);
      SetStart(c.get(), start, false);
      // A meeting keeps its times even when they fall at midnight; only memos are tested for whole
      // days.
      SetEnd(c.get(), DateOf(r, PIT_CLDR2_MEETING_END_TIME), false);
      summary(c.get(), TextOf(r, PIT_CLDR2_MEETING_SUBJECT));
      if (r.Find(PIT_CLDR2_MEETING_LOCATION) && !TextOf(r, PIT_CLDR2_MEETING_LOCATION).empty())
        icalcomponent_add_property(c.get(), icalproperty_new_location(TextOf(r, PIT_CLDR2_MEETING_LOCATION).c_str()));
      AddRecurrence(c.get(), NumberOf(r, PIT_CLDR2_MEETING_RECURRENCE).value_or(0));
      AddSecondAlarm(c.get(), r, PIT_CLDR2_MEETING_ALARM_TYPE, PIT_CLDR2_MEETING_ALARM_TIME,
                     TextOf(r, PIT_CLDR2_MEETING_SUBJECT));
      AddSecrecyAndPriority(c.get(), r, PIT_CLDR2_MEETING_SECRECY, PIT_CLDR2_MEETING_PRIORITY);
      break;
    }
    case PIT_CLDR2_CALLTO: {
      c = event("CALL");
      SetStart(c.get(), DateOf(r, PIT_CLDR2_CALLTO_CALL_DATE), false);
      const std::string name = TextOf(r, PIT_CLDR2_CALLTO_NAME), number = TextOf(r, PIT_CLDR2_CALLTO_NUMBER);
      // Gives "Call Anna (123)", or "Call 123" when there is no name.
      summary(c.get(), "Call " + (name.empty() ? number : name + " (" + number + ")"));
      // Name and number are also stored separately, because they cannot be split reliably out of
      // the summary.
      AddX(c.get(), ic::kNameProperty, name);
      AddX(c.get(), ic::kNumberProperty, number);
      AddRecurrence(c.get(), NumberOf(r, PIT_CLDR2_CALLTO_RECURRENCE).value_or(0));
      AddSecondAlarm(c.get(), r, PIT_CLDR2_CALLTO_ALARM_TYPE, PIT_CLDR2_CALLTO_ALARM_TIME, "Call " + name);
      AddSecrecyAndPriority(c.get(), r, PIT_CLDR2_CALLTO_SECRECY, PIT_CLDR2_CALLTO_PRIORITY);
      break;
    }
    case PIT_CLDR2_MEMO: {
      c = event("MEMO");
      const auto start = DateOf(r, PIT_CLDR2_MEMO_START_DATE), end = DateOf(r, PIT_CLDR2_MEMO_END_DATE);
      // Both ends must agree, and a missing one does not count against it. From 10 May 00:00 to 11
      // May 00:00 is a whole-day entry with DTEND 12 May; with an end at 11 May 14:00 both are
      // written as times.
      const bool wholeDays = (!start || IsWholeDay(*start)) && (!end || IsWholeDay(*end));
      SetStart(c.get(), start, wholeDays);
      SetEnd(c.get(), end, wholeDays);
      summary(c.get(), TextOf(r, PIT_CLDR2_MEMO_MESSAGE));
      AddRecurrence(c.get(), NumberOf(r, PIT_CLDR2_MEMO_RECURRENCE).value_or(0));
      AddSecondAlarm(c.get(), r, PIT_CLDR2_MEMO_ALARM_TYPE, PIT_CLDR2_MEMO_ALARM_TIME, TextOf(r, PIT_CLDR2_MEMO_MESSAGE));
      AddSecrecyAndPriority(c.get(), r, PIT_CLDR2_MEMO_SECRECY, PIT_CLDR2_MEMO_PRIORITY);
      break;
    }
    case PIT_CLDR2_BIRTHDAY: {
      c = event("BIRTHDAY");
      const auto date = DateOf(r, PIT_CLDR2_BIRTHDAY_BIRTHDAY);
      // A birthday is a whole day whatever time the record carries.
      SetStart(c.get(), date, true);
      summary(c.get(), TextOf(r, PIT_CLDR2_BIRTHDAY_NAME));
      AddBirthdayRecurrence(c.get(), date);
      // The second generation has a field of its own for the year of birth, so the year is not
      // taken from the date.
      AddNumberX(c.get(), ic::kBirthYearProperty, r, PIT_CLDR2_BIRTHDAY_YEAR);
      AddSecondAlarm(c.get(), r, PIT_CLDR2_BIRTHDAY_ALARM_TYPE, PIT_CLDR2_BIRTHDAY_ALARM_TIME,
                     TextOf(r, PIT_CLDR2_BIRTHDAY_NAME));
      AddSecrecyAndPriority(c.get(), r, PIT_CLDR2_BIRTHDAY_SECRECY, PIT_CLDR2_BIRTHDAY_PRIORITY);
      break;
    }
    case PIT_CLDR2_REMINDER: {
      c = event("REMINDER");
      SetStart(c.get(), DateOf(r, PIT_CLDR2_REMINDER_DATE), false);
      summary(c.get(), TextOf(r, PIT_CLDR2_REMINDER_NOTE));
      // A reminder rings at its own time.
      AddSecondAlarm(c.get(), r, PIT_CLDR2_REMINDER_ALARM_TYPE, 0, TextOf(r, PIT_CLDR2_REMINDER_NOTE));
      break;
    }
    // The first generation: alarms are dates, recurrence a code, and there is no alarm type.
    case PIT_CLDR_MEETING: {
      c = event("MEETING");
      const auto start = DateOf(r, PIT_CLDR_MEETING_DATE), alarm = DateOf(r, PIT_CLDR_MEETING_ALARMDATE);
      SetStart(c.get(), start, false);
      summary(c.get(), TextOf(r, PIT_CLDR_MEETING_MESSAGE));
      // The code is first turned into hours, so that both generations share AddRecurrence. A
      // missing code is read as 0.
      AddRecurrence(c.get(), ic::RecurrenceHoursFromCode(static_cast<int>(NumberOf(r, PIT_CLDR_MEETING_RECURRENCE).value_or(0))));
      // With no alarm type to go by, the alarm is written as one with sound; here the alarm date's
      // presence decides whether there is an alarm.
      if (alarm) AddAlarm(c.get(), MinutesBefore(start, alarm), true, "");
      break;
    }
    case PIT_CLDR_CALLTO: {
      c = event("CALL");
      const auto start = DateOf(r, PIT_CLDR_CALLTO_DATE), alarm = DateOf(r, PIT_CLDR_CALLTO_ALARMDATE);
      SetStart(c.get(), start, false);
      const std::string name = TextOf(r, PIT_CLDR_CALLTO_NAME), number = TextOf(r, PIT_CLDR_CALLTO_NUMBER);
      summary(c.get(), "Call " + (name.empty() ? number : name + " (" + number + ")"));
      AddX(c.get(), ic::kNameProperty, name);
      AddX(c.get(), ic::kNumberProperty, number);
      AddRecurrence(c.get(), ic::RecurrenceHoursFromCode(static_cast<int>(NumberOf(r, PIT_CLDR_CALLTO_RECURRENCE).value_or(0))));
      if (alarm) AddAlarm(c.get(), MinutesBefore(start, alarm), true, "");
      break;
    }
    case PIT_CLDR_MESSAGE: {
      c = event("MEMO");
      const auto start = DateOf(r, PIT_CLDR_MESSAGE_DATE), alarm = DateOf(r, PIT_CLDR_MESSAGE_ALARMDATE);
      // This record has a single date, which serves as start and end. At midnight on 10 May it
      // becomes the whole day, DTEND 11 May; at 14:00 start and end are the same moment.
      const bool wholeDay = !start || IsWholeDay(*start);
      SetStart(c.get(), start, wholeDay);
      SetEnd(c.get(), start, wholeDay);
      summary(c.get(), TextOf(r, PIT_CLDR_MESSAGE_MESSAGE));
      AddRecurrence(c.get(), ic::RecurrenceHoursFromCode(static_cast<int>(NumberOf(r, PIT_CLDR_MESSAGE_RECURRENCE).value_or(0))));
      if (alarm) AddAlarm(c.get(), MinutesBefore(start, alarm), true, "");
      break;
    }
    case PIT_CLDR_BIRTHDAY: {
      c = event("BIRTHDAY");
      const auto date = DateOf(r, PIT_CLDR_BIRTHDAY_DATE), alarm = DateOf(r, PIT_CLDR_BIRTHDAY_ALARMDATE);
      SetStart(c.get(), date, true);
      summary(c.get(), TextOf(r, PIT_CLDR_BIRTHDAY_NAME));
      AddBirthdayRecurrence(c.get(), date);
      // Here the year of birth comes from the date itself, so without a date there is none to
      // write.
      if (date) AddX(c.get(), ic::kBirthYearProperty, std::to_string(date->year));
      // A missing audio field means an alarm without sound, which then shows the name as its
      // description.
      const bool audio = r.Find(PIT_CLDR_BIRTHDAY_AUDIO) && tslformat::ParseBool(*r.Find(PIT_CLDR_BIRTHDAY_AUDIO));
      if (alarm) AddAlarm(c.get(), MinutesBefore(date, alarm), audio, TextOf(r, PIT_CLDR_BIRTHDAY_NAME));
      break;
    }
    case PIT_TODOLIST_NOTE: {
      // Neither this case nor the note below sets the kind property, since VTODO and VJOURNAL each
      // come from one kind of record.
      c.reset(icalcomponent_new(ICAL_VTODO_COMPONENT));
      summary(c.get(), TextOf(r, PIT_TODOLIST_NOTE_NOTE));
      if (const auto priority = NumberOf(r, PIT_TODOLIST_NOTE_PRIORITY)) {
        // A result of 0 means that the number has no iCalendar counterpart; the phone's own number
        // then goes into the private property. A record without a priority gets neither.
        if (const int ical = ic::IcalPriorityFromTodo(static_cast<int>(*priority)))
          icalcomponent_add_property(c.get(), icalproperty_new_priority(ical));
        else
          AddX(c.get(), ic::kPriorityProperty, std::to_string(*priority));
      }
      break;
    }
    case PIT_NOTES_NOTE: {
      c.reset(icalcomponent_new(ICAL_VJOURNAL_COMPONENT));
      const std::string text = TextOf(r, PIT_NOTES_NOTE_TEXT);
      // Tested for presence and not for content, so an empty note still gets an empty DESCRIPTION.
      if (r.Find(PIT_NOTES_NOTE_TEXT)) icalcomponent_add_property(c.get(), icalproperty_new_description(text.c_str()));
      const long long type = NumberOf(r, PIT_NOTES_NOTE_TYPE).value_or(0);
      if (type != 0) AddX(c.get(), ic::kNoteTypeProperty, std::to_string(type));
      break;
    }
    default:
      break;
  }
  return c;
}

// An empty name marks a record that is not a message, and MessagesToJson skips it.
std::string FolderName(int pit) {
  switch (pit) {
    case PIT_MESSAGE_INBOX: return "inbox";
    case PIT_MESSAGE_OUTBOX: return "outbox";
    case PIT_MESSAGE_ARCHIVE: return "archive";
    case PIT_MESSAGE_TEMPLATE: return "templates";
    case PIT_MESSAGE_OWNFOLDER: return "own";
    default: return "";
  }
}

// Format errors are rethrown as CFailure, so that a failed write ends the command like its other
// failures.
void WriteOut(const fs::path& path, const std::string& text) {
  try {
    // Contacts, calendars and messages are nobody else's business.
    tslformat::WriteFileAtomically(path, text, fs::perms::owner_read | fs::perms::owner_write);
  } catch (const tslformat::CFormatError& error) {
    throw CFailure(std::string("export: ") + error.what());
  }
}

// found separates a part that is not there from one that holds no records; both return an empty
// list. Only a missing file is excused: one that exists but cannot be parsed ends the export.
std::vector<Record> LoadPart(const fs::path& dir, LONG item, bool& found) {
  const fs::path path = dir / BackupFileName(item);
  std::error_code error;
  found = fs::exists(path, error);
  if (!found) {
    if (fs::exists(dir / PartialName(BackupFileName(item)), error))
      std::fprintf(stderr, "tslctl: warning: %s is a partial backup (its read had errors) and is not exported\n",
                   Printable((dir / PartialName(BackupFileName(item))).string()).c_str());
    return {};
  }
  try {
    return tslformat::ReadBackupFile(path);
  } catch (const tslformat::CFormatError& failure) {
    throw CFailure(std::string("export: ") + failure.what());
  }
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The text has 16 characters, as in 20240131T120000Z, so it fits with its terminator.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

std::string ContactsToVCard(const std::vector<Record>& phonebook) {
  // The groups are collected in a pass of their own, because a contact may come before its group
  // in the file. If a number occurs twice, the later name wins.
  std::map<long long, std::string> groupNames;
  for (const Record& r : phonebook) {
    if (r.pit != PIT_CALLERGROUP) continue;
    if (const auto id = NumberOf(r, PIT_CALLERGROUP_ID)) groupNames[*id] = TextOf(r, PIT_CALLERGROUP_NAME);
  }
  std::string text;
  for (const Record& r : phonebook)
    if (r.pit == PIT_CONTACT || r.pit == PIT_CONTACT_SIM) text += ContactCard(r, groupNames);
  // The caller groups as group cards, so that groups without members and their numbers survive.
  for (const auto& [id, name] : groupNames) {
    // The map is ordered, so the group cards follow in ascending order of their numbers, after all
    // contacts.
    text += "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\n";
    text += vcard::ContentLine("FN", vcard::Escape(name));
    text += vcard::ContentLine(ic::kGroupIdProperty, std::to_string(id));
    text += "END:VCARD\r\n";
  }
  return text;
}

// The caller supplies the stamp, in iCalendar's UTC form as UtcStamp makes it; every entry of one
// export carries the same DTSTAMP.
std::string CalendarToICalendar(const std::vector<Record>& calendar, const std::string& stamp) {
  Component root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(root.get(), icalproperty_new_prodid("-//Tessel//tslctl//EN"));
  const icaltimetype dtstamp = icaltime_from_string(stamp.c_str());
  std::size_t index = 0;
  for (const Record& r : calendar) {
    Component c = CalendarComponent(r);
    // Counted before the skip, so the index is the record's position in the whole list. It is part
    // of the hash below: two records with equal text still get different identifiers, and an
    // identifier stays the same only while both position and text do.
    ++index;
    if (!c) continue;
    // The same entry gets the same identifier on every export, so calendars update it in place.
    const std::string uid = Sha256Hex(std::to_string(index) + "\t" + Utf8(tslformat::FormatRecord(r))).substr(0, 32) +
                            "@tessel.invalid";
    icalcomponent_add_property(c.get(), icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(c.get(), icalproperty_new_dtstamp(dtstamp));
    // release() hands the component to the root, which frees it at the end; keeping it in c as
    // well would free it twice.
    icalcomponent_add_component(root.get(), c.release());
  }
  // The _r variant returns a buffer that belongs to the caller, so it is copied into the result
  // and then freed.
  char* text = icalcomponent_as_ical_string_r(root.get());
  std::string result = text;
  icalmemory_free_buffer(text);
  return result;
}

std::string MessagesToJson(const std::vector<Record>& messages) {
  using Json = nlohmann::json;
  Json folders = Json::array(), list = Json::array();
  // Own folders are gathered before the messages, so that a message can be given its folder's name
  // wherever the folder record stands.
  std::map<long long, std::string> ownFolders;
  for (const Record& r : messages) {
    if (r.pit != PIT_FOLDER_OWNFOLDER) continue;
    const auto id = NumberOf(r, PIT_FOLDER_ID);
    // A folder without a readable number is still listed, with id 0, but it is not entered in the
    // map and so gives no message its name.
    folders.push_back({{"id", id.value_or(0)}, {"name", TextOf(r, PIT_FOLDER_NAME)}});
    if (id) ownFolders[*id] = TextOf(r, PIT_FOLDER_NAME);
  }
  for (const Record& r : messages) {
    const std::string folder = FolderName(r.pit);
    if (folder.empty()) continue;
    Json message = {{"folder", folder}};
    if (const auto id = NumberOf(r, PIT_MESSAGE_FOLDER_ID)) {
      message["folderId"] = *id;
      // The name is added only for a message in an own folder whose number is known. The count
      // test also keeps operator[] from inserting an empty folder.
      if (r.pit == PIT_MESSAGE_OWNFOLDER && ownFolders.count(*id)) message["folderName"] = ownFolders[*id];
    }
    // 1 is the SIM and every other number the phone; without the field the key is left out.
    if (const auto memory = NumberOf(r, PIT_MESSAGE_MEMORY)) message["memory"] = *memory == 1 ? "sim" : "phone";
    for (const auto& [pit, key] : {std::pair{PIT_MESSAGE_TYPE, "type"}, std::pair{PIT_MESSAGE_STATUS, "status"}})
      if (const auto value = NumberOf(r, pit)) message[key] = *value;
    // Texts are written when the field is present, even if empty, so a missing key means that the
    // record has no such field.
    for (const auto& [pit, key] : {std::pair{PIT_MESSAGE_TITLE, "title"}, std::pair{PIT_MESSAGE_MESSAGE, "text"},
                                   std::pair{PIT_MESSAGE_SCADDRESS, "serviceCentre"},
                                   std::pair{PIT_MESSAGE_ORIGINATORADDRESS, "from"},
                                   std::pair{PIT_MESSAGE_DESTINATIONADDRESS, "to"},
                                   std::pair{PIT_MESSAGE_OTHERENDADDRESS, "otherEnd"},
                                   std::pair{PIT_MESSAGE_CALLBACK_NUMBER, "callbackNumber"},
                                   std::pair{PIT_MESSAGE_CALLBACK_NAME, "callbackName"}})
      if (r.Find(pit)) message[key] = TextOf(r, pit);
    // The times go out as the backup's own text, without passing through DateOf, so an unset date
    // is not filtered out here.
    for (const auto& [pit, key] : {std::pair{PIT_MESSAGE_SCTIMESTAMP, "serviceCentreTime"},
                                   std::pair{PIT_MESSAGE_DISCHARGETIME, "dischargeTime"}})
      if (r.Find(pit)) message[key] = TextOf(r, pit);
    list.push_back(std::move(message));
  }
  return Json{{"folders", folders}, {"messages", list}}.dump(2) + "\n";
}

int Export(const Options& options) {
  // Both arguments must be there already; their number is not tested here.
  const fs::path dir = options.args[0], out = options.args[1];
  // No backup replaces the files while they are read.
  std::optional<CFolderLock> reading;
  // The lock is taken only when the folder exists; otherwise the parts are simply not found and
  // the failure below names them. It is held until the function returns.
  if (std::error_code error; fs::is_directory(dir, error)) reading.emplace(dir, FolderAccess::Read);
  bool hasPhonebook = false, hasCalendar = false, hasMessages = false;
  const std::vector<Record> phonebook = LoadPart(dir, TSL_ENG_ITEM_PHONEBOOK, hasPhonebook);
  const std::vector<Record> calendar = LoadPart(dir, TSL_ENG_ITEM_CALENDAR, hasCalendar);
  const std::vector<Record> messages = LoadPart(dir, TSL_ENG_ITEM_MESSAGES, hasMessages);
  if (!hasPhonebook && !hasCalendar && !hasMessages)
    throw CFailure("export: " + dir.string() + " holds none of " + BackupFileName(TSL_ENG_ITEM_PHONEBOOK) + ", " +
                   BackupFileName(TSL_ENG_ITEM_CALENDAR) + " and " + BackupFileName(TSL_ENG_ITEM_MESSAGES));
  // The output folder is opened only after all parts are loaded and at least one was found, so an
  // unreadable backup fails before anything is written.
  const std::unique_ptr<CFolderLock> writing = OpenFolderForWriting(out);
  std::vector<std::string> written;
  // Decided by found and not by the number of records: an empty part still produces its file.
  if (hasPhonebook) {
    WriteOut(out / "contacts.vcf", ContactsToVCard(phonebook));
    written.push_back("contacts.vcf");
  }
  if (hasCalendar) {
    WriteOut(out / "calendar.ics", CalendarToICalendar(calendar, UtcStamp()));
    written.push_back("calendar.ics");
  }
  if (hasMessages) {
    WriteOut(out / "messages.json", MessagesToJson(messages));
    written.push_back("messages.json");
  }
  if (!options.quiet) {
    std::string list;
    for (const std::string& name : written) list += (list.empty() ? "" : ", ") + name;
    // The paths come from the command line, so the line goes through Printable before it reaches
    // the terminal.
    std::printf("%s\n", Printable("Exported " + dir.string() + " to " + out.string() + ": " + list).c_str());
  }
  return kExitOk;
}

}  // namespace tslctl

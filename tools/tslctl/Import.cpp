/*
 * Reads vCard and iCalendar files and writes their contents as the phonebook and calendar parts of
 * a backup folder. Import checks names and reads the files, ImportSources turns them into records
 * and warnings without touching the disk, and Import then refuses existing parts, prints the
 * warnings and writes parts and manifest. Contacts pass through ReadCards with provisional caller
 * group numbers that FinishPhonebook settles once all cards are known. Calendar components pass
 * through ReadCalendar, which fills an Entry for each and collects in it what the phone cannot
 * hold. Malformed input throws CFailure before anything is written.
 */
#include "tslctl/Import.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/bstr.h"
#include "tslctl/Failure.h"
#include "tslctl/Format.h"
#include "tslctl/Interchange.h"
#include "tslctl/Items.h"
#include "tslctl/Manifest.h"
#include "tslctl/BackupFolder.h"
#include "tslctl/VCard.h"
#include "tslformat/Pits.h"

namespace fs = std::filesystem;
using tslformat::DateTime;
using tslformat::Record;

namespace tslctl {

namespace {

namespace ic = interchange;

// The stringized argument becomes the record's name, so pass the PIT constant itself and not a
// variable holding it.
#define TSLCTL_RECORD(pit) Record{pit, #pit, {}}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 text stay intact.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The suffix must be given in lower case, as only the name is folded: "A.VCF" ends with ".vcf".
bool EndsWith(const std::string& name, const char* suffix) { return Lower(name).ends_with(suffix); }

void AddText(Record& record, int pit, const std::string& utf8) { record.AddText(pit, Utf8ToUtf16(utf8)); }
void AddNumber(Record& record, int pit, long long value) { record.Add(pit, tslformat::Decimal(value)); }
void AddDate(Record& record, int pit, const DateTime& date) { record.Add(pit, tslformat::FormatDate(date)); }

std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string Where(const std::string& fileName, std::size_t line) { return fileName + ":" + std::to_string(line); }

// Gives none for text that IsPlainNumber rejects, so callers can fall back to a default instead of
// failing on a foreign value.
std::optional<long long> WholeNumber(const std::string& text) {
  const std::u16string wide(text.begin(), text.end());
  if (!tslformat::IsPlainNumber(wide)) return std::nullopt;
  return tslformat::DecimalValue(wide);
}

// ---- vCard

struct Group {
  long long id;
  std::string name;
};

// The caller groups met in the cards: their numbers from the group cards and the categories'
// own parameter, and new numbers for names met without one.
class CGroups {
 public:
  // The first name seen for a number stays its name, and the first number seen for a name stays
  // its number. With (2, "Work") and then (2, "Job"), group 2 is called Work, yet both names lead
  // to 2.
  void Known(long long id, const std::string& name) {
    if (id <= 0) return;
    if (!byId_.count(id)) byId_[id] = name;
    // A name met earlier without a number takes this one.
    if (const auto it = byName_.find(name); it == byName_.end() || it->second < 0) byName_[name] = id;
  }
  // A name without a number gets a negative placeholder, -1 for the first such name and -2 for the
  // second; asking again gives the same one. Known may still replace it in byName_ later, which is
  // why callers keep what they got and pass it to Resolve at the end.
  long long IdFor(const std::string& name) {
    if (const auto it = byName_.find(name); it != byName_.end()) return it->second;
    pending_.push_back(name);
    byName_[name] = -static_cast<long long>(pending_.size());
    return byName_[name];
  }
  // The number of what IdFor gave: names never met with a number get the lowest free ones.
  long long Resolve(long long id) {
    // Positive numbers are final. Zero means "no group" to the callers and must not be passed, as
    // it would index before the start of pending_.
    if (id > 0) return id;
    if (!assigned_) Assign();
    // Placeholder -1 is pending_[0] and -3 is pending_[2]. The lookup goes by name, so a number
    // that Known supplied later is found as well.
    return byName_[pending_[static_cast<std::size_t>(-id - 1)]];
  }
  std::vector<Group> All() {
    if (!assigned_) Assign();
    std::vector<Group> groups;
    for (const auto& [id, name] : byId_) groups.push_back({id, name});
    return groups;
  }

 private:
  // Runs once, at the first Resolve or All, so all cards of all files must have been read by then.
  // With numbers 1 and 3 taken, two pending names get 2 and 4.
  void Assign() {
    assigned_ = true;
    long long next = 1;
    for (const std::string& name : pending_) {
      // The name met its number in a later card, so it needs no new one.
      if (byName_[name] > 0) continue;
      while (byId_.count(next)) ++next;
      byId_[next] = name;
      byName_[name] = next;
    }
  }
  // Sorted by number, which makes All ascending; FinishPhonebook relies on that to find gaps.
  std::map<long long, std::string> byId_;
  // Holds a positive number or, until Assign has run, a negative placeholder.
  std::map<std::string, long long> byName_;
  // A placeholder is a position in this list, so entries must not be removed or reordered.
  std::vector<std::string> pending_;
  bool assigned_ = false;
};

// The number of a TEL; a tel: URI's parameters (";ext=...") are no part of what the phone dials
// and go to `leftOut`.
std::string NumberFrom(const vcard::Property& tel, std::vector<std::string>& leftOut) {
  std::string value = tel.Text();
  if (Lower(value.substr(0, 4)) == "tel:") {
    value = value.substr(4);
    // The parameters are cut off before the percent escapes are decoded, so that an encoded
    // semicolon (%3B) is not mistaken for the start of one.
    if (const std::size_t semicolon = value.find(';'); semicolon != std::string::npos) {
      leftOut.push_back("\"" + value.substr(semicolon) + "\" of a number");
      value.resize(semicolon);
    }
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Turns "%2B49" into "+49". The loop's own increment steps over the percent sign and the
      // addition below over the two digits. What is not followed by two hex digits is kept
      // literally.
      if (value[i] == '%' && i + 2 < value.size()) {
        const std::string hex = value.substr(i + 1, 2);
        char* end = nullptr;
        const long code = std::strtol(hex.c_str(), &end, 16);
        if (hex.size() == 2 && end == hex.c_str() + 2) {
          plain += static_cast<char>(code);
          i += 2;
          continue;
        }
      }
      plain += value[i];
    }
    value = plain;
  }
  return value;
}

// The kind of a TEL from its types; "x-car" also matches an older "car".
int NumberPit(const vcard::Property& tel) {
  // The table of types lives in NumberPitFor; the lambda only answers whether this TEL carries a
  // given type.
  return ic::NumberPitFor([&](const std::string& type) {
    return tel.HasType(type) || (type.starts_with("x-") && tel.HasType(type.substr(2)));
  });
}

// An empty FN counts as missing and N is tried next; a card with neither gives an empty name,
// which is still imported.
std::string NameOf(const vcard::Card& card) {
  if (const vcard::Property* fn = card.Find("FN"); fn && !fn->Text().empty()) return fn->Text();
  if (const vcard::Property* n = card.Find("N")) {
    // Family; Given; Additional; Prefixes; Suffixes: shown as "Given Family".
    const std::vector<std::string> parts = n->Components(';');
    // The indexes run prefixes, given, additional, family, suffixes, so "Doe;Jane;;Dr.;" becomes
    // "Dr. Jane Doe". Missing trailing parts and empty ones are skipped.
    std::vector<std::string> shown;
    for (std::size_t i : {std::size_t{3}, std::size_t{1}, std::size_t{2}, std::size_t{0}, std::size_t{4}})
      if (i < parts.size() && !parts[i].empty()) shown.push_back(parts[i]);
    std::string name;
    for (const std::string& part : shown) name += (name.empty() ? "" : " ") + part;
    return name;
  }
  return "";
}

// Appends one pair per contact card: the record without its group field, and the group as a
// number, a placeholder from IdFor or 0 for none. The field can only be added in FinishPhonebook,
// because a later file may still give the group its number.
void ReadCards(const Source& source, Imported& out, CGroups& groups, std::vector<std::pair<Record, long long>>& contacts) {
  std::vector<vcard::Card> cards;
  try {
    cards = vcard::Parse(source.text, source.fileName);
  } catch (const vcard::CParseError& error) {
    // Parse errors become CFailure here, so callers meet a single kind of exception for bad input.
    throw CFailure(std::string("import: ") + error.what());
  }
  if (cards.empty()) out.warnings.push_back(source.fileName + " holds no cards");
  // Group cards first, so that categories find their numbers whatever the order of the cards.
  for (const vcard::Card& card : cards) {
    const vcard::Property* kind = card.Find("KIND");
    if (!kind || Lower(kind->Text()) != "group") continue;
    const vcard::Property* id = card.Find(ic::kGroupIdProperty);
    const std::optional<long long> number = id ? WholeNumber(id->Text()) : std::nullopt;
    // A group card without a usable number is registered by name all the same, so the group is
    // written even if no contact belongs to it.
    if (number && *number > 0)
      groups.Known(*number, NameOf(card));
    else
      groups.IdFor(NameOf(card));
  }
  // Properties that cause no warning. Several of them, such as UID and REV, are not stored either;
  // they are dropped silently because they say nothing about the contact that the user would miss.
  static const std::set<std::string> kUsed = {"FN", "N", "TEL", "EMAIL", "ADR", "URL", "NOTE", "NICKNAME",
                                               "CATEGORIES", "KIND", "UID", "PRODID", "REV", "X-TESSEL-MEMORY"};
  for (const vcard::Card& card : cards) {
    const vcard::Property* kind = card.Find("KIND");
    if (kind && Lower(kind->Text()) == "group") continue;
    const std::string name = NameOf(card);
    const vcard::Property* memory = card.Find(ic::kMemoryProperty);
    // Anything but the exact value SIM, including a missing property, makes a phone contact.
    Record contact = memory && memory->Text() == "SIM" ? TSLCTL_RECORD(PIT_CONTACT_SIM) : TSLCTL_RECORD(PIT_CONTACT);
    AddText(contact, PIT_CONTACT_NAME, name);
    std::vector<std::string> leftOut;
    long long group = 0;
    // Only the first NICKNAME property is taken; later ones fall through to the second NICKNAME
    // branch below and are reported.
    bool nickname = false;
    for (const vcard::Property& p : card.properties) {
      if (p.name == "TEL") {
        AddText(contact, NumberPit(p), NumberFrom(p, leftOut));
      } else if (p.name == "EMAIL") {
        AddText(contact, PIT_CONTACT_EMAIL_ADDRESS, p.Text());
      } else if (p.name == "URL") {
        AddText(contact, PIT_CONTACT_WEB_ADDRESS, p.Text());
      } else if (p.name == "NOTE") {
        AddText(contact, PIT_CONTACT_NOTE, p.Text());
      } else if (p.name == "NICKNAME" && !nickname) {
        nickname = true;
        AddText(contact, PIT_CONTACT_ADDITIONAL_NAME, p.Components(',').front());
      } else if (p.name == "ADR") {
        // The phone holds an address as one text: its parts a line each.
        std::string address;
        // Empty parts leave no blank lines: ";;1 Main St;Town;;12345;" becomes the three lines "1
        // Main St", "Town" and "12345".
        for (const std::string& part : p.Components(';')) {
          if (part.empty()) continue;
          if (!address.empty()) address += '\n';
          address += part;
        }
        AddText(contact, PIT_CONTACT_POST_ADDRESS, address);
      } else if (p.name == "CATEGORIES") {
        const std::vector<std::string> names = p.Components(',');
        // Further names in one property and further properties are reported alike. A property
        // whose first name is empty and has no number leaves group at 0, so the next CATEGORIES
        // can still supply the group.
        if (group != 0 || names.size() > 1)
          leftOut.push_back("CATEGORIES beyond the first (a contact is in one caller group)");
        if (group != 0) continue;
        const vcard::Parameter* number = p.Find(ic::kGroupParameter);
        // The parameter numbers the first name of the property, the one that is used. Values that
        // are not positive whole numbers are ignored and the name alone decides.
        const std::optional<long long> id = number && !number->values.empty() ? WholeNumber(number->values[0]) : std::nullopt;
        if (id && *id > 0) {
          groups.Known(*id, names.front());
          group = *id;
        } else if (!names.front().empty()) {
          group = groups.IdFor(names.front());
        }
      } else if (p.name == "NICKNAME") {
        leftOut.push_back("NICKNAME beyond the first");
      } else if (!kUsed.count(p.name)) {
        leftOut.push_back(p.name);
      }
    }
    if (!leftOut.empty()) {
      // Sorting first lets unique drop all repeats, so three PHOTO properties are named once. The
      // remaining count also decides between "has" and "have" below.
      std::sort(leftOut.begin(), leftOut.end());
      leftOut.erase(std::unique(leftOut.begin(), leftOut.end()), leftOut.end());
      out.warnings.push_back(Where(source.fileName, card.line) + ": contact \"" + name + "\": " + Join(leftOut) +
                             (leftOut.size() == 1 ? " has" : " have") + " no place on the phone and is left out");
    }
    contacts.emplace_back(std::move(contact), group);
  }
}

// Orders the phonebook as phone contacts, SIM contacts, then caller groups. Must run after the
// last ReadCards, since the first Resolve hands out the missing group numbers for good.
void FinishPhonebook(Imported& out, CGroups& groups, std::vector<std::pair<Record, long long>>& contacts,
                     const std::string& firstFile) {
  std::vector<Record> sim;
  for (auto& [contact, group] : contacts) {
    // The group field comes last in a contact and is absent for a contact without a group.
    if (group != 0) AddNumber(contact, PIT_CONTACT_GROUP_ID, groups.Resolve(group));
    (contact.pit == PIT_CONTACT_SIM ? sim : out.phonebook).push_back(std::move(contact));
  }
  for (Record& r : sim) out.phonebook.push_back(std::move(r));
  // The phone writes caller groups into its slots in order, so the numbers must run from 1 without gaps.
  long long expected = 1;
  for (const Group& group : groups.All()) {
    // With groups 1 and 4, this adds empty groups 2 and 3, with a warning for each, before group 4
    // is written.
    for (; expected < group.id; ++expected) {
      out.warnings.push_back(firstFile + ": caller group " + std::to_string(expected) +
                             " is named nowhere; it is written with an empty name");
      Record empty = TSLCTL_RECORD(PIT_CALLERGROUP);
      AddNumber(empty, PIT_CALLERGROUP_ID, expected);
      AddText(empty, PIT_CALLERGROUP_NAME, "");
      out.phonebook.push_back(std::move(empty));
    }
    Record record = TSLCTL_RECORD(PIT_CALLERGROUP);
    AddNumber(record, PIT_CALLERGROUP_ID, group.id);
    AddText(record, PIT_CALLERGROUP_NAME, group.name);
    out.phonebook.push_back(std::move(record));
    expected = group.id + 1;
  }
}

// ---- iCalendar

struct ComponentDeleter {
  // Freeing a component also frees its children, so only the root is owned; other component
  // pointers in this code are borrowed from it.
  void operator()(icalcomponent* component) const noexcept { icalcomponent_free(component); }
};

// The line of every component inside a calendar, in order, found while checking that each line
// is a content line and that BEGIN and END match; libical itself names no lines.
std::vector<std::size_t> CheckCalendarLines(std::string_view text, const std::string& fileName) {
  // Line numbers of the direct children of a VCALENDAR, in file order across all calendars.
  // ReadCalendar walks libical's components in step with this list.
  std::vector<std::size_t> starts;
  // The stack of open components with the line of each BEGIN, used to match END and to name the
  // line of one that is never closed.
  std::vector<std::pair<std::string, std::size_t>> open;
  std::size_t number = 0;
  std::size_t logicalStart = 0;
  // The current content line with its folded continuations joined; logicalStart is the physical
  // line where it began, which is what errors report.
  std::string logical;
  const auto fail = [&](std::size_t line, const std::string& what) {
    throw CFailure("import: " + Where(fileName, line) + ": " + what);
  };
  // Checks the collected line once it is known to be complete, that is when the next unfolded line
  // or the end of the text is reached. Blank lines collect nothing and are skipped.
  const auto finish = [&] {
    if (logical.empty()) return;
    const std::size_t colon = logical.find(':');
    const std::size_t semicolon = logical.find(';');
    // find gives the largest possible value when a character is missing, so the minimum is
    // whichever comes first: in "DTSTART;TZID=X:2024" the name ends at the semicolon.
    const std::size_t nameEnd = std::min(colon, semicolon);
    if (colon == std::string::npos || nameEnd == 0) fail(logicalStart, "not a content line (NAME:VALUE)");
    const std::string name = logical.substr(0, nameEnd);
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) fail(logicalStart, "not a property name: " + name);
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Only BEGIN and END need their value, which can be long for any other property.
    std::string value;
    if (upper == "BEGIN" || upper == "END") {
      value = logical.substr(colon + 1);
      std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::toupper(c); });
    }
    if (upper == "BEGIN") {
      if (open.empty() && value != "VCALENDAR") fail(logicalStart, "BEGIN:" + value + " outside a VCALENDAR");
      // Tested before the new component is pushed: one open component means the calendar itself. A
      // VALARM inside a VEVENT sits at depth two and is not recorded.
      if (open.size() == 1) starts.push_back(logicalStart);
      open.emplace_back(value, logicalStart);
    } else if (upper == "END") {
      if (open.empty() || open.back().first != value)
        fail(logicalStart, "END:" + value + (open.empty() ? " without BEGIN" : " where END:" + open.back().first + " belongs"));
      open.pop_back();
    } else if (open.empty()) {
      fail(logicalStart, name + " outside a VCALENDAR");
    }
    logical.clear();
  };
  // A UTF-8 byte order mark would otherwise become part of the first property name and fail the
  // name check.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      if (logical.empty()) fail(number, "a folded line continues nothing");
      // Folding inserted exactly one blank, so exactly one is removed; further blanks belong to
      // the value.
      logical += line.substr(1);
      continue;
    }
    finish();
    logical = line;
    logicalStart = number;
  }
  // The last line has no successor to complete it. It is usually END:VCALENDAR, so it must be
  // processed before checking for components left open.
  finish();
  if (!open.empty()) fail(open.back().second, "BEGIN:" + open.back().first + " has no END");
  if (number == 0) fail(1, "the file is empty");
  return starts;
}

// The UTC offset, in seconds, of `zone` at `utc` (seconds since 1970).
int OffsetAt(const icaltimezone* zone, std::time_t utc) {
  icaltimetype t = icaltime_from_timet_with_zone(utc, 0, icaltimezone_get_utc_timezone());
  int daylight = 0;
  // The cast is for libical's signature, which takes the zone as non-const.
  return icaltimezone_get_utc_offset_of_utc_time(const_cast<icaltimezone*>(zone), &t, &daylight);
}

// A wall time in a zone as seconds since 1970. A time the change back to standard time shows twice
// is its first occurrence, and one the change forward skips takes the offset from before the gap
// (02:30 becomes 03:30), as RFC 5545 reads them; libical's own conversion gives the later one.
std::time_t ZoneSeconds(icaltimetype time) {
  // Needs time.zone to be set; LocalTime sees to that.
  const std::time_t wall = icaltime_as_timet(time);  // its fields as if they were UTC
  // Samples the offset twelve hours either side of the wall time, so a change close to it shows as
  // two different offsets; without one, both are equal and so are the two candidates below.
  const int before = OffsetAt(time.zone, wall - 43200), after = OffsetAt(time.zone, wall + 43200);
  const std::time_t early = wall - before, late = wall - after;
  const bool earlyHolds = OffsetAt(time.zone, early) == before, lateHolds = OffsetAt(time.zone, late) == after;
  // Berlin, 27 October 2024, 02:30: the offsets are +2 h and +1 h, the candidates 00:30 and 01:30
  // UTC. The change is at 01:00 UTC, so both hold and the earlier one is taken.
  if (earlyHolds && lateHolds) return std::min(early, late);
  if (lateHolds) return late;
  // Also the answer when neither holds. Berlin, 31 March 2024, 02:30: the earlier offset of +1 h
  // gives 01:30 UTC, which local clocks show as 03:30.
  return early;
}

// A time of the file as the phone's local time: floating times as they are, times in UTC or a
// zone converted.
DateTime LocalTime(icaltimetype time) {
  if (!time.is_date && (icaltime_is_utc(time) || time.zone != nullptr)) {
    const std::time_t seconds = icaltime_is_utc(time) ? icaltime_as_timet(time) : ZoneSeconds(time);
    std::tm local{};
    // The time zone of the computer running the import stands for the phone's. Date-only values
    // skip this conversion, as a shift could move them to another day.
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
  }
  // Whole days start at 00:00. Seconds are dropped on both paths.
  return {time.year, time.month, time.day, time.is_date ? 0 : time.hour, time.is_date ? 0 : time.minute};
}

// Compares names without regard to case and takes the first match. A missing property and one
// without a value both give "", so callers cannot tell them apart.
std::string XValue(icalcomponent* c, const char* name) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
    if (const char* x = icalproperty_get_x_name(p); x && Lower(x) == Lower(name)) {
      const char* value = icalproperty_get_x(p);
      return value ? value : "";
    }
  }
  return "";
}

std::optional<long long> XNumber(icalcomponent* c, const char* name) { return WholeNumber(XValue(c, name)); }

// Reads only the first property of the kind; an absent one gives "".
std::string TextProperty(icalcomponent* c, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(c, kind);
  if (!p) return "";
  const char* text = icalvalue_get_text(icalproperty_get_value(p));
  return text ? text : "";
}

bool HasRecurrenceParts(const icalrecurrencetype& rule) {
  if (rule.count != 0 || !icaltime_is_null_time(rule.until)) return true;
  // libical ends each of these arrays with ICAL_RECURRENCE_ARRAY_MAX, so finding it in first place
  // means the part is not in the rule. The interval is not looked at here.
  for (const short* parts : {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
                             rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos})
    if (parts[0] != ICAL_RECURRENCE_ARRAY_MAX) return true;
  return false;
}

// BYMONTH=2;BYMONTHDAY=-1 and no other part, end or count.
bool IsLastDayOfFebruary(icalrecurrencetype rule) {
  // The second element must be the end mark too, or a list such as BYMONTH=2,3 would pass.
  if (rule.by_month[0] != 2 || rule.by_month[1] != ICAL_RECURRENCE_ARRAY_MAX || rule.by_month_day[0] != -1 ||
      rule.by_month_day[1] != ICAL_RECURRENCE_ARRAY_MAX)
    return false;
  // Blanks the two expected parts and lets HasRecurrenceParts look for others. The rule is passed
  // by value, so the caller's copy keeps them.
  rule.by_month[0] = ICAL_RECURRENCE_ARRAY_MAX;
  rule.by_month_day[0] = ICAL_RECURRENCE_ARRAY_MAX;
  return !HasRecurrenceParts(rule);
}

// An entry of the file on its way to a record: what it says, in the phone's terms.
struct Entry {
  std::string kind;
  // Stay empty when the file gives no time; the records then use a default date or, for a missing
  // end, the start.
  std::optional<DateTime> start, end;
  std::string summary;
  // Zero means no repetition; otherwise the period in hours, with 65535 for yearly.
  long long recurrenceHours = 0;
  // Zero without a VALARM, 2 for one whose action is AUDIO and 1 for any other, unless the file's
  // own property sets the type.
  long long alarmType = 0;
  // Minutes before the start, so an alarm after the start is negative; -1 is also what remains
  // when there is no alarm.
  long long alarmMinutes = -1;
  // Phrases that ReadCalendar joins into a single warning ending in "no place on the phone", so
  // each must read as the subject of that sentence.
  std::vector<std::string> leftOut;
  std::vector<std::string> notes;  // how a value was read, for a warning of its own
};

// A DTSTART or DTEND whose TZID neither the file's VTIMEZONEs nor libical's zones know is read as
// UTC and the zone named: read as floating time it would be off by the zone's offset, unseen.
void ReadUnknownZonesAsUtc(icalcomponent* c, Entry& entry) {
  // Remembers the zones already mentioned, so a DTSTART and DTEND in the same unknown zone give
  // one note.
  std::set<std::string> named;
  for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY}) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    icalparameter* tzid = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    if (!tzid) continue;
    icaltimetype time = icalproperty_get_datetime_with_component(p, c);
    // Only a time that has a TZID but got no zone from libical goes on; date-only values need no
    // zone.
    if (icaltime_is_null_time(time) || time.is_date || time.zone != nullptr) continue;
    const char* zone = icalparameter_get_tzid(tzid);
    if (named.insert(zone ? zone : "").second)
      entry.notes.push_back("the time zone \"" + std::string(zone ? zone : "") +
                            "\" is unknown (no VTIMEZONE and no zone of that name); its times are read as UTC");
    time.zone = icaltimezone_get_utc_timezone();
    // The unresolved TZID has to go, as it would contradict the UTC time set next.
    icalproperty_remove_parameter_by_kind(p, ICAL_TZID_PARAMETER);
    if (kind == ICAL_DTSTART_PROPERTY) icalproperty_set_dtstart(p, time);
    else icalproperty_set_dtend(p, time);
  }
}

// Sets the period from the file's own property first and then lets a usable RRULE replace it. For
// birthdays (yearlyExpected) a plain yearly rule is accepted without being stored, since their
// record has no recurrence field.
void ReadRecurrence(icalcomponent* c, Entry& entry, bool yearlyExpected) {
  icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
  if (const auto hours = XNumber(c, ic::kRecurrenceProperty)) entry.recurrenceHours = *hours;
  if (!p) return;
  if (icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) entry.leftOut.push_back("RRULE beyond the first");
  // The second RRULE is only looked for, not read. The iteration behind that check starts from the
  // first-property call above, so keep the two in this order.
  const icalrecurrencetype rule = icalproperty_get_rrule(p);
  // An interval of 0 is treated as the default of 1.
  const int interval = rule.interval == 0 ? 1 : rule.interval;
  long long hours = 0;
  // Weekly is 7 x 24 = 168 hours and every two weeks 336. Other combinations, such as monthly or
  // every three days, leave 0 and are reported.
  if (rule.freq == ICAL_DAILY_RECURRENCE && interval == 1) hours = 24;
  else if (rule.freq == ICAL_WEEKLY_RECURRENCE && interval == 1) hours = 168;
  else if (rule.freq == ICAL_WEEKLY_RECURRENCE && interval == 2) hours = 336;
  else if (rule.freq == ICAL_YEARLY_RECURRENCE && interval == 1) hours = 65535;
  if (yearlyExpected && hours == 65535 && !HasRecurrenceParts(rule)) return;
  // A 29 February birthday as it is exported, on the month's last day in common years.
  if (yearlyExpected && hours == 65535 && entry.start && entry.start->month == 2 && entry.start->day == 29 &&
      IsLastDayOfFebruary(rule))
    return;
  if (hours == 0) {
    entry.leftOut.push_back(std::string("RRULE ") + icalrecurrencetype_as_string(const_cast<icalrecurrencetype*>(&rule)) +
                            " (the phone repeats daily, weekly, every two weeks or yearly)");
    // The period from the file's own property, if there was one, stays in force.
    return;
  }
  // The basic repetition is kept and only its limits are lost: FREQ=DAILY;COUNT=5 becomes a daily
  // entry without an end, and the warning says so.
  if (HasRecurrenceParts(rule)) entry.leftOut.push_back("the end and the BY parts of its RRULE (the phone repeats for ever)");
  entry.recurrenceHours = hours;
}

// Expects entry.start to be filled in already, as an absolute trigger is turned into a distance
// from it.
void ReadAlarm(icalcomponent* c, Entry& entry) {
  icalcomponent* alarm = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT);
  if (alarm) {
    if (icalcomponent_get_next_component(c, ICAL_VALARM_COMPONENT)) entry.leftOut.push_back("VALARM beyond the first");
    icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
    entry.alarmType = action && icalproperty_get_action(action) == ICAL_ACTION_AUDIO ? 2 : 1;
    if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
      const icaltriggertype when = icalproperty_get_trigger(trigger);
      if (!icaltime_is_null_time(when.time)) {
        // Both times are brought to local minutes first: a start at 12:00 and a trigger at 11:45
        // give 15. Without a start there is nothing to measure from and -1 remains.
        if (entry.start) entry.alarmMinutes = ic::MinutesOf(*entry.start) - ic::MinutesOf(LocalTime(when.time));
      } else {
        if (icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER) &&
            icalparameter_get_related(icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER)) == ICAL_RELATED_END)
          entry.leftOut.push_back("an alarm related to the end (taken as related to the start)");
        // iCalendar counts from the start with negative values for earlier, the record the other
        // way round: -PT15M is -900 seconds and gives 15. Odd seconds are cut off.
        entry.alarmMinutes = -icaldurationtype_as_int(when.duration) / 60;
      }
    } else {
      // An alarm without a trigger rings at the start.
      entry.alarmMinutes = 0;
    }
  }
  // Read last so that the file's own alarm type wins over the one derived from ACTION, which knows
  // only two values.
  if (const auto type = XNumber(c, ic::kAlarmTypeProperty)) entry.alarmType = *type;
}

// The properties and components of a component that no field of its record takes.
void NoteLeftOut(icalcomponent* c, const std::set<std::string>& used, Entry& entry, bool takesAlarm = true) {
  // A set, so a property that occurs five times, such as ATTENDEE, is named once and the names
  // come out sorted.
  std::set<std::string> names;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
    // All X- properties share one kind in libical, so their names have to be fetched separately.
    std::string name = icalproperty_isa(p) == ICAL_X_PROPERTY ? icalproperty_get_x_name(p) : icalproperty_get_property_name(p);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
    // The program's own X-TESSEL- properties are never reported, whether or not this kind of entry
    // reads them.
    if (!used.count(name) && !name.starts_with("X-TESSEL-")) names.insert(name);
  }
  for (icalcomponent* sub = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); sub;
       sub = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    if (!takesAlarm || icalcomponent_isa(sub) != ICAL_VALARM_COMPONENT) names.insert(icalcomponent_kind_to_string(icalcomponent_isa(sub)));
  entry.leftOut.insert(entry.leftOut.end(), names.begin(), names.end());
}

// Gives none for a kind it does not know, leaving that kind in the entry for the caller's warning.
// The steps depend on each other: unknown zones are repaired before times are read, the start and
// kind are needed by ReadRecurrence, and the start by ReadAlarm.
std::optional<Record> EventRecord(icalcomponent* c, Entry& entry) {
  ReadUnknownZonesAsUtc(c, entry);
  const icaltimetype start = icalcomponent_get_dtstart(c);
  const bool wholeDay = !icaltime_is_null_time(start) && start.is_date;
  if (!icaltime_is_null_time(start)) entry.start = LocalTime(start);
  // When there is no DTEND, libical computes the end from DTSTART and DURATION, which is why
  // DURATION counts as used below.
  const icaltimetype end = icalcomponent_get_dtend(c);
  if (!icaltime_is_null_time(end)) {
    // DTEND is exclusive for whole days: a DTEND of 2 May gives 1 May. Going through the day
    // number keeps this right across month and year ends.
    DateTime last = LocalTime(end);
    // A whole-day entry ends the day before its DTEND.
    if (end.is_date) last = ic::FromDayNumber(ic::DayNumber(last) - 1, 0);
    entry.end = last;
  }
  entry.kind = XValue(c, ic::kKindProperty);
  // Files from other programs carry no kind of their own, so whole-day entries become memos and
  // timed ones meetings. The remaining kinds can only come from the property.
  if (entry.kind.empty()) entry.kind = wholeDay ? "MEMO" : "MEETING";
  entry.summary = TextProperty(c, ICAL_SUMMARY_PROPERTY);
  ReadRecurrence(c, entry, entry.kind == "BIRTHDAY");
  ReadAlarm(c, entry);
  // An entry without DTSTART is still imported, with a default-constructed date; the missing date
  // is reported further down.
  const DateTime startDate = entry.start.value_or(DateTime{});
  const long long secrecy = XNumber(c, ic::kSecrecyProperty).value_or(0);
  const long long priority = XNumber(c, ic::kPriorityProperty).value_or(32);
  // Names that cause no warning, though some, such as STATUS and TRANSP, are not stored. LOCATION
  // is added only for meetings, so on other kinds it is reported as left out.
  std::set<std::string> used = {"UID", "DTSTAMP", "DTSTART", "DTEND", "DURATION", "SUMMARY", "RRULE",
                                "CREATED", "LAST-MODIFIED", "SEQUENCE", "TRANSP", "STATUS"};
  Record r;
  if (entry.kind == "MEETING") {
    used.insert("LOCATION");
    r = TSLCTL_RECORD(PIT_CLDR2_MEETING);
    // Without an end the meeting ends when it starts; memos do the same.
    AddDate(r, PIT_CLDR2_MEETING_END_TIME, entry.end.value_or(startDate));
    AddDate(r, PIT_CLDR2_MEETING_START_TIME, startDate);
    AddText(r, PIT_CLDR2_MEETING_SUBJECT, entry.summary);
    AddNumber(r, PIT_CLDR2_MEETING_ALARM_TIME, entry.alarmMinutes);
    AddNumber(r, PIT_CLDR2_MEETING_RECURRENCE, entry.recurrenceHours);
    AddNumber(r, PIT_CLDR2_MEETING_ALARM_TYPE, entry.alarmType);
    AddNumber(r, PIT_CLDR2_MEETING_SECRECY, secrecy);
    AddNumber(r, PIT_CLDR2_MEETING_PRIORITY, priority);
    AddText(r, PIT_CLDR2_MEETING_LOCATION, TextProperty(c, ICAL_LOCATION_PROPERTY));
  } else if (entry.kind == "CALL") {
    r = TSLCTL_RECORD(PIT_CLDR2_CALLTO);
    AddDate(r, PIT_CLDR2_CALLTO_CALL_DATE, startDate);
    // Number and name come from the file's own properties. The SUMMARY of a call serves only to
    // label its warnings.
    AddText(r, PIT_CLDR2_CALLTO_NUMBER, XValue(c, ic::kNumberProperty));
    AddText(r, PIT_CLDR2_CALLTO_NAME, XValue(c, ic::kNameProperty));
    AddNumber(r, PIT_CLDR2_CALLTO_ALARM_TYPE, entry.alarmType);
    AddNumber(r, PIT_CLDR2_CALLTO_ALARM_TIME, entry.alarmMinutes);
    AddNumber(r, PIT_CLDR2_CALLTO_SECRECY, secrecy);
    AddNumber(r, PIT_CLDR2_CALLTO_PRIORITY, priority);
    AddNumber(r, PIT_CLDR2_CALLTO_RECURRENCE, entry.recurrenceHours);
  } else if (entry.kind == "MEMO") {
    r = TSLCTL_RECORD(PIT_CLDR2_MEMO);
    AddDate(r, PIT_CLDR2_MEMO_END_DATE, entry.end.value_or(startDate));
    AddDate(r, PIT_CLDR2_MEMO_START_DATE, startDate);
    AddText(r, PIT_CLDR2_MEMO_MESSAGE, entry.summary);
    AddNumber(r, PIT_CLDR2_MEMO_RECURRENCE, entry.recurrenceHours);
    AddNumber(r, PIT_CLDR2_MEMO_ALARM_TYPE, entry.alarmType);
    AddNumber(r, PIT_CLDR2_MEMO_ALARM_TIME, entry.alarmMinutes);
    AddNumber(r, PIT_CLDR2_MEMO_SECRECY, secrecy);
    AddNumber(r, PIT_CLDR2_MEMO_PRIORITY, priority);
  } else if (entry.kind == "BIRTHDAY") {
    r = TSLCTL_RECORD(PIT_CLDR2_BIRTHDAY);
    AddDate(r, PIT_CLDR2_BIRTHDAY_BIRTHDAY, startDate);
    AddNumber(r, PIT_CLDR2_BIRTHDAY_ALARM_TIME, entry.alarmMinutes);
    AddText(r, PIT_CLDR2_BIRTHDAY_NAME, entry.summary);
    AddNumber(r, PIT_CLDR2_BIRTHDAY_ALARM_TYPE, entry.alarmType);
    // The separate property takes precedence because the year of DTSTART need not be the year of
    // birth.
    AddNumber(r, PIT_CLDR2_BIRTHDAY_YEAR, XNumber(c, ic::kBirthYearProperty).value_or(startDate.year));
    AddNumber(r, PIT_CLDR2_BIRTHDAY_SECRECY, secrecy);
    AddNumber(r, PIT_CLDR2_BIRTHDAY_PRIORITY, priority);
  } else if (entry.kind == "REMINDER") {
    r = TSLCTL_RECORD(PIT_CLDR2_REMINDER);
    AddDate(r, PIT_CLDR2_REMINDER_DATE, startDate);
    AddText(r, PIT_CLDR2_REMINDER_NOTE, entry.summary);
    AddNumber(r, PIT_CLDR2_REMINDER_ALARM_TYPE, entry.alarmType);
    // The record has no field for the alarm's distance. Only a positive value is lost information:
    // 0 is the entry's own time and -1 means no alarm.
    if (entry.alarmMinutes > 0) entry.leftOut.push_back("the alarm's time (a reminder rings at its own time)");
  } else {
    return std::nullopt;
  }
  // Completes the sentence of the warning, so it is worded as a thing that has no place on the
  // phone.
  if (!entry.start) entry.leftOut.push_back("its date (there is no DTSTART)");
  NoteLeftOut(c, used, entry);
  return r;
}

// The phone keeps one text per to-do, taken from SUMMARY or, if that is empty, from DESCRIPTION.
// With both present, DESCRIPTION is not marked as used and is therefore reported.
Record TodoRecord(icalcomponent* c, Entry& entry) {
  Record r = TSLCTL_RECORD(PIT_TODOLIST_NOTE);
  entry.summary = TextProperty(c, ICAL_SUMMARY_PROPERTY);
  std::set<std::string> used = {"UID", "DTSTAMP", "SUMMARY", "PRIORITY", "CREATED", "LAST-MODIFIED", "SEQUENCE"};
  if (entry.summary.empty()) {
    entry.summary = TextProperty(c, ICAL_DESCRIPTION_PROPERTY);
    used.insert("DESCRIPTION");
  }
  AddText(r, PIT_TODOLIST_NOTE_NOTE, entry.summary);
  // Applies when the file has neither a PRIORITY nor the program's own priority property. The
  // latter wins over PRIORITY, which has to be converted between scales.
  long long priority = 2;
  if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY))
    priority = ic::TodoPriorityFromIcal(icalproperty_get_priority(p));
  AddNumber(r, PIT_TODOLIST_NOTE_PRIORITY, XNumber(c, ic::kPriorityProperty).value_or(priority));
  // The record has no alarm field, so passing false gets a VALARM reported with the rest.
  NoteLeftOut(c, used, entry, false);
  return r;
}

Record NoteRecord(icalcomponent* c, Entry& entry) {
  Record r = TSLCTL_RECORD(PIT_NOTES_NOTE);
  const long long type = XNumber(c, ic::kNoteTypeProperty).value_or(0);
  std::set<std::string> used = {"UID", "DTSTAMP", "DTSTART", "CREATED", "LAST-MODIFIED", "SEQUENCE", "DESCRIPTION"};
  // The other way round from to-dos: DESCRIPTION comes first and SUMMARY is only the fallback.
  std::string text = TextProperty(c, ICAL_DESCRIPTION_PROPERTY);
  if (text.empty()) {
    text = TextProperty(c, ICAL_SUMMARY_PROPERTY);
    used.insert("SUMMARY");
  }
  // Just a label for warnings, cut to 40 bytes; the record gets the whole text.
  entry.summary = text.substr(0, 40);
  AddNumber(r, PIT_NOTES_NOTE_TYPE, type);
  // Only a text note carries a text.
  if (type == 0) AddText(r, PIT_NOTES_NOTE_TEXT, text);
  NoteLeftOut(c, used, entry, false);
  return r;
}

// The text still to be handed to libical's parser.
struct CalendarText {
  // Shrinks from the front as pieces are handed out. It is a view, so the source string must
  // outlive the parsing.
  std::string_view rest;
};

// libical's own string reader hands out a line a buffer (a few hundred bytes) at a time but looks
// for the line's end from each piece's start, which takes quadratic time on one long line; this
// one looks no further than the piece it hands out.
char* NextCalendarPiece(char* out, std::size_t size, void* data) {
  // Works like fgets, as libical's parser expects: at most size - 1 bytes, up to and including a
  // line feed, followed by a NUL, and a null pointer at the end. With a 10-byte buffer a line of
  // 20 characters and its line feed arrives in pieces of 9, 9 and 3.
  CalendarText& text = *static_cast<CalendarText*>(data);
  if (text.rest.empty() || size < 2) return nullptr;
  const std::size_t most = std::min(text.rest.size(), size - 1);
  const void* newline = std::memchr(text.rest.data(), '\n', most);
  // The extra one keeps the line feed in the piece, which tells the parser that the line is
  // complete.
  const std::size_t length = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.rest.data()) + 1 : most;
  std::memcpy(out, text.rest.data(), length);
  out[length] = '\0';
  text.rest.remove_prefix(length);
  return out;
}

// What icalparser_parse_string gives, in linear time: the text ends at a NUL byte as there, and
// malformed data is marked in the components rather than fatal.
icalcomponent* ParseCalendar(const std::string& source) {
  // Built from c_str() on purpose, as this stops at the first NUL byte, whereas converting the
  // string itself would not.
  CalendarText text{std::string_view(source.c_str())};
  icalparser* parser = icalparser_new();
  if (!parser) return nullptr;
  icalparser_set_gen_data(parser, &text);
  // The error state belongs to the library and not to this parser, so the previous value is saved
  // and put back after the parse.
  const icalerrorstate saved = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
  icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
  icalcomponent* root = icalparser_parse(parser, NextCalendarPiece);
  icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, saved);
  icalparser_free(parser);
  // The tree outlives the parser and belongs to the caller, who must free it.
  return root;
}

// The lines are checked before libical sees the text, so most malformed files fail with a line
// number. The tree is then walked in file order and each entry becomes one record, a warning or
// both.
void ReadCalendar(const Source& source, Imported& out) {
  const std::vector<std::size_t> lines = CheckCalendarLines(source.text, source.fileName);
  std::unique_ptr<icalcomponent, ComponentDeleter> root(ParseCalendar(source.text));
  if (!root) throw CFailure("import: " + source.fileName + ": not an iCalendar file");
  std::vector<icalcomponent*> calendars;
  // A single calendar is the root itself; several come wrapped in an outer component whose
  // children they are.
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
      calendars.push_back(c);
  }
  if (lines.empty()) out.warnings.push_back(source.fileName + " holds no entries");
  // Counts components over all calendars, not per calendar. It advances in the loop header, so
  // skipped components count too and later warnings keep the right line.
  std::size_t index = 0;
  for (icalcomponent* calendar : calendars) {
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT), ++index) {
      const std::size_t line = index < lines.size() ? lines[index] : 1;
      // libical marks what it cannot read with an error property in its place.
      for (icalcomponent* part : {c, icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT)}) {
        if (!part) continue;
        // An unreadable value fails the whole import rather than yielding a record with a silent
        // gap.
        if (icalproperty* error = icalcomponent_get_first_property(part, ICAL_XLICERROR_PROPERTY))
          throw CFailure("import: " + Where(source.fileName, line) + ": " + icalproperty_get_xlicerror(error));
      }
      Entry entry;
      std::optional<Record> record;
      switch (icalcomponent_isa(c)) {
        case ICAL_VEVENT_COMPONENT:
          record = EventRecord(c, entry);
          if (!record) {
            out.warnings.push_back(Where(source.fileName, line) + ": an entry of the unknown kind \"" + entry.kind +
                                   "\" is left out");
            // Continues with the next component of the calendar, not just out of the switch, so
            // nothing is stored for this one.
            continue;
          }
          break;
        case ICAL_VTODO_COMPONENT: record = TodoRecord(c, entry); break;
        case ICAL_VJOURNAL_COMPONENT: record = NoteRecord(c, entry); break;
        case ICAL_VTIMEZONE_COMPONENT: continue;  // its zone has been applied to the times
        default:
          out.warnings.push_back(Where(source.fileName, line) + ": " + icalcomponent_kind_to_string(icalcomponent_isa(c)) +
                                 " has no place on the phone and is left out");
          continue;
      }
      for (const std::string& note : entry.notes)
        out.warnings.push_back(Where(source.fileName, line) + ": \"" + entry.summary + "\": " + note);
      if (!entry.leftOut.empty())
        out.warnings.push_back(Where(source.fileName, line) + ": \"" + entry.summary + "\": " + Join(entry.leftOut) +
                               (entry.leftOut.size() == 1 ? " has" : " have") + " no place on the phone and " +
                               (entry.leftOut.size() == 1 ? "is" : "are") + " left out");
      out.calendar.push_back(std::move(*record));
    }
  }
}

std::string ReadWhole(const fs::path& path) {
  // Binary mode passes the bytes on unchanged; the readers deal with carriage returns themselves.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CFailure("import: cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  // Only bad() counts as a read error. An empty file makes the insertion above fail on the string
  // stream alone and gives an empty string, which the readers judge.
  if (in.bad()) throw CFailure("import: cannot read " + path.string());
  return text.str();
}

}  // namespace

// Works on texts already in memory. The groups and contacts are shared by all vCard files, so a
// category in one file finds its number in another, whatever the order of the files.
Imported ImportSources(const std::vector<Source>& sources) {
  Imported out;
  CGroups groups;
  std::vector<std::pair<Record, long long>> contacts;
  std::string firstCards;
  for (const Source& source : sources) {
    if (EndsWith(source.fileName, ".vcf")) {
      if (firstCards.empty()) firstCards = source.fileName;
      ReadCards(source, out, groups, contacts);
    } else if (EndsWith(source.fileName, ".ics")) {
      ReadCalendar(source, out);
    } else {
      throw CFailure("import: " + source.fileName + " is neither a vCard (.vcf) nor an iCalendar (.ics) file", kExitUsage);
    }
  }
  // Skipped when there were no vCard files; an import of calendars alone leaves the phonebook
  // empty.
  if (!firstCards.empty()) FinishPhonebook(out, groups, contacts, firstCards);
  return out;
}

// The last argument is the target folder and the ones before it are the files to import, so at
// least one argument must be present.
int Import(const Options& options) {
  const fs::path dir = options.args.back();
  std::vector<Source> sources;
  // Written as i + 1 < size rather than i < size - 1, which would wrap around for an empty list.
  for (std::size_t i = 0; i + 1 < options.args.size(); ++i) {
    const std::string& name = options.args[i];
    if (!EndsWith(name, ".vcf") && !EndsWith(name, ".ics"))
      throw CFailure("import: " + name + " is neither a vCard (.vcf) nor an iCalendar (.ics) file", kExitUsage);
    sources.push_back({name, ReadWhole(name)});
  }
  // Everything is parsed before the folder is touched, so a malformed file leaves no trace on
  // disk.
  const Imported imported = ImportSources(sources);
  bool anyCards = false, anyCalendar = false;
  // The conditional picks which flag to set. Names have passed the check above, so what is not
  // .vcf is .ics.
  for (const Source& source : sources) (EndsWith(source.fileName, ".vcf") ? anyCards : anyCalendar) = true;

  // Points into `imported`, which must stay alive and unchanged until the parts are written. A
  // part is listed for each type of file given, even if it yielded no records.
  std::vector<std::pair<std::string, const std::vector<Record>*>> parts;
  if (anyCards) parts.emplace_back(BackupFileName(TSL_ENG_ITEM_PHONEBOOK), &imported.phonebook);
  if (anyCalendar) parts.emplace_back(BackupFileName(TSL_ENG_ITEM_CALENDAR), &imported.calendar);
  // An import never overwrites a backup: it goes into a new folder or one without these parts.
  std::error_code error;
  for (const auto& [name, records] : parts) {
    if (fs::exists(dir / name, error) || fs::exists(dir / PartialName(name), error))
      throw CFailure("import: " + (dir / name).string() + " exists already; import into a new folder. Nothing was written");
  }
  // Printed before writing starts. The texts quote names from the imported files, so they go
  // through Printable to keep control characters from the terminal.
  for (const std::string& warning : imported.warnings)
    std::fprintf(stderr, "tslctl: warning: %s\n", Printable(warning).c_str());

  // Held in a local variable so that the lock lasts until the function returns, past the writing
  // of the manifest.
  const std::unique_ptr<CFolderLock> writing = OpenFolderForWriting(dir);
  // Read-only, as backup files are, and for the owner alone.
  const fs::perms mode = fs::perms::owner_read;
  Manifest manifest;
  try {
    // An existing manifest is continued, so its entries for other parts survive. One that cannot
    // be read costs a warning, not the import.
    if (std::optional<Manifest> earlier = ReadManifest(dir)) manifest = std::move(*earlier);
  } catch (const CFailure& failure) {
    std::fprintf(stderr, "tslctl: warning: %s; writing a new one\n", Printable(failure.what()).c_str());
  }
  manifest.tool = std::string("tslctl ") + TSLCTL_VERSION + " import";
  manifest.date = NowText();
  std::string summary;
  for (const auto& [name, records] : parts) {
    try {
      // Encoding can reject a record, and its error is turned into a CFailure like the other
      // errors of an import.
      tslformat::WriteFileAtomically(dir / name, tslformat::EncodeBackupFile(*records), mode);
    } catch (const tslformat::CFormatError& failure) {
      throw CFailure(std::string("import: ") + failure.what());
    }
    // Removes an old entry of the same name first, so the manifest lists each part once.
    Manifest::DropPart(manifest.files, name);
    // Describes the file as it lies in the folder, so this has to follow the write.
    manifest.files.push_back(DescribeFile(dir, name, name));
    summary += (summary.empty() ? "" : ", ") + name + " (" + std::to_string(records->size()) + " records)";
  }
  // Written last, so the manifest names only parts that are already in place.
  WriteManifest(dir, manifest, mode);
  // Quiet drops only this summary; the warnings above are printed in any case.
  if (!options.quiet)
    std::printf("%s\n", Printable("Imported " + std::to_string(sources.size()) + " file(s) into " + dir.string() + ": " +
                                   summary + "; " + std::to_string(imported.warnings.size()) + " warning(s)")
                             .c_str());
  return kExitOk;
}

}  // namespace tslctl

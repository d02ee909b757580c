// Export: the properties each kind of entry and contact becomes, line by line.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <sstream>

#include "platform/bstr.h"
#include "tslctl/Export.h"
#include "tslformat/Pits.h"

namespace tslctl {
namespace {

using tslformat::Record;

// A record from "PIT\tNAME\tPIT\tvalue..." written as the backup file has it.
Record Line(const std::string& line) {
  // The text after the first pair is a run of number and value fields parted by tabs. A line that
  // does not parse fails the test but yields an empty record, so the remaining cases still run.
  const std::optional<Record> record = tslformat::ParseRecord(Utf8ToUtf16(line));
  EXPECT_TRUE(record.has_value()) << line;
  return record.value_or(Record{});
}

// The unfolded lines of an export.
std::vector<std::string> Lines(const std::string& text) {
  // Undoes the folding of long lines: a line that begins with a space continues the one before it,
  // less that one space. "NOTE:ab" followed by " cd" becomes "NOTE:abcd", and a second space would
  // stay as text.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A first line that begins with a space has nothing to continue, so it is kept as a line of
    // its own.
    if (!line.empty() && line[0] == ' ' && !lines.empty())
      lines.back() += line.substr(1);
    else
      lines.push_back(line);
  }
  return lines;
}

::testing::AssertionResult HasLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                                    const std::vector<std::string>& absent = {}) {
  // Expected lines must match whole but may stand in any order.
  for (const std::string& want : expected)
    if (std::find(lines.begin(), lines.end(), want) == lines.end())
      return ::testing::AssertionFailure() << "no line \"" << want << "\"";
  // Absent entries are compared as beginnings of lines, so "RRULE" rules out a recurrence of any
  // kind.
  for (const std::string& unwanted : absent)
    for (const std::string& line : lines)
      if (line.rfind(unwanted, 0) == 0) return ::testing::AssertionFailure() << "unexpected line \"" << line << "\"";
  return ::testing::AssertionSuccess();
}

TEST(ExportCalendar, EachKindOfEntryGivesItsProperties) {
  // Second-generation alarms are minutes before the start: 15 gives -PT15M, 600 gives -PT10H and
  // 1440 gives -P1D. Recurrences are hours: 24 is daily, 168 weekly, 336 every two weeks, while
  // 100 fits no rule. First-generation alarms are dates, so the trigger is a difference: 11:30 for
  // a meeting at 12:00 gives -PT30M, and 23:00 on 28 February 1970 for a birthday on 1 March gives
  // -PT1H.
  const struct {
    const char* record;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  } cases[] = {
      // A meeting with a sounding alarm 15 minutes before; no recurrence.
      {"1420\tPIT_CLDR2_MEETING\t1421\t2024-05-10T10:00\t1422\t2024-05-10T09:00\t1423\tProject review\t1424\t15\t"
       "1425\t0\t1426\t2\t1427\t0\t1428\t32\t1429\tRoom 4",
       {"BEGIN:VEVENT", "DTSTART:20240510T090000", "DTEND:20240510T100000", "SUMMARY:Project review",
        "LOCATION:Room 4", "ACTION:AUDIO", "TRIGGER:-PT15M"},
       {"RRULE"}},
      // Alarm type 0: no alarm even though a time is there; daily recurrence.
      {"1420\tPIT_CLDR2_MEETING\t1421\t2024-05-13T08:45\t1422\t2024-05-13T08:30\t1423\tStand-up\t1424\t10\t"
       "1425\t24\t1426\t0",
       {"RRULE:FREQ=DAILY"},
       {"BEGIN:VALARM"}},
      // A silent alarm is a display alarm; weekly calls.
      {"1440\tPIT_CLDR2_CALLTO\t1441\t2024-05-12T19:30\t1442\t+46812345678\t1443\tBertil\t1444\t1\t1445\t5\t"
       "1448\t168",
       {"DTSTART:20240512T193000", "RRULE:FREQ=WEEKLY", "ACTION:DISPLAY", "TRIGGER:-PT5M",
        "X-TESSEL-NUMBER:+46812345678"},
       {"DTEND"}},
      // A memo spans whole days: DTEND is the day after; every two weeks; an alarm 10 hours before.
      {"1450\tPIT_CLDR2_MEMO\t1451\t2024-06-01T00:00\t1452\t2024-06-01T00:00\t1453\tWater\t1454\t336\t1455\t2\t"
       "1456\t600",
       {"DTSTART;VALUE=DATE:20240601", "DTEND;VALUE=DATE:20240602", "RRULE:FREQ=WEEKLY;INTERVAL=2",
        "TRIGGER:-PT10H"},
       {}},
      // A recurrence no rule says the same stays a private property.
      {"1450\tPIT_CLDR2_MEMO\t1451\t2024-06-01T00:00\t1452\t2024-06-01T00:00\t1453\tOdd\t1454\t100",
       {"X-TESSEL-RECURRENCE:100"},
       {"RRULE"}},
      // A birthday repeats yearly; an alarm a day before.
      {"1430\tPIT_CLDR2_BIRTHDAY\t1431\t2024-07-14T00:00\t1432\t1440\t1433\tCecilia\t1434\t2\t1435\t1985",
       {"DTSTART;VALUE=DATE:20240714", "RRULE:FREQ=YEARLY", "TRIGGER:-P1D", "X-TESSEL-BIRTH-YEAR:1985"},
       {}},
      // A reminder rings at its own time.
      {"1460\tPIT_CLDR2_REMINDER\t1461\t2024-05-15T12:00\t1462\tCall the garage\t1463\t1",
       {"DTSTART:20240515T120000", "TRIGGER:PT0S", "ACTION:DISPLAY"},
       {}},
      // First generation: the alarm is a date, the recurrence a code (2: weekly).
      {"410\tPIT_CLDR_MEETING\t412\t2002-05-10T12:00\t413\t2002-05-10T11:30\t411\tLunch\t414\t2",
       {"DTSTART:20020510T120000", "TRIGGER:-PT30M", "RRULE:FREQ=WEEKLY", "SUMMARY:Lunch"},
       {}},
      {"440\tPIT_CLDR_BIRTHDAY\t441\tDavid\t442\t1970-03-01T00:00\t443\t1970-02-28T23:00\t444\tTRUE",
       {"DTSTART;VALUE=DATE:19700301", "TRIGGER:-PT1H", "ACTION:AUDIO", "X-TESSEL-BIRTH-YEAR:1970"},
       {}},
      // To-do priorities 1 to 3 are iCalendar's high, medium and low.
      {"510\tPIT_TODOLIST_NOTE\t511\tRenew the passport\t512\t1", {"BEGIN:VTODO", "PRIORITY:1"}, {}},
      {"510\tPIT_TODOLIST_NOTE\t511\tCall the dentist\t512\t2", {"PRIORITY:5"}, {}},
      {"510\tPIT_TODOLIST_NOTE\t511\tWater the plants\t512\t3", {"PRIORITY:9"}, {}},
      {"1610\tPIT_NOTES_NOTE\t1611\t0\t1612\tShoe size 38, gloves 7",
       {"BEGIN:VJOURNAL", "DESCRIPTION:Shoe size 38\\, gloves 7"},
       {}},
  };
  for (const auto& c : cases) {
    // The time stamp is handed in and comes out as DTSTAMP, so the result does not depend on the
    // clock.
    const std::vector<std::string> lines = Lines(CalendarToICalendar({Line(c.record)}, "20260101T000000Z"));
    EXPECT_TRUE(HasLines(lines, c.lines, c.absent)) << c.record;
    EXPECT_TRUE(HasLines(lines, {"BEGIN:VCALENDAR", "VERSION:2.0", "DTSTAMP:20260101T000000Z"})) << c.record;
  }
}

// The first four days a reader of the standard gives the exported entry.
std::vector<std::string> FirstFourDays(const std::string& text) {
  // Lets libical expand the recurrence rule instead of comparing the rule's text, so any rule that
  // gives the right days passes. Text that does not parse, or an event without a rule, gives an
  // empty list, which then differs from the expected days.
  std::vector<std::string> days;
  // The parsed tree belongs to this function and is freed below; event and rrule point into it.
  icalcomponent* root = icalparser_parse_string(text.c_str());
  if (!root) return days;
  icalcomponent* event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
  icalproperty* rrule = event ? icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) : nullptr;
  if (rrule) {
    icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rrule), icalcomponent_get_dtstart(event));
    // A yearly rule without an end yields days for ever, so the loop stops at four; a null time
    // means that the rule has run out.
    for (icaltimetype t = icalrecur_iterator_next(it); it && !icaltime_is_null_time(t) && days.size() < 4;
         t = icalrecur_iterator_next(it))
      days.push_back(icaltime_as_ical_string(t));
    icalrecur_iterator_free(it);
  }
  icalcomponent_free(root);
  return days;
}

// A plain yearly rule from 29 February skips the years without that day: from 2024 it would next
// give 2028. The export must give 28 February in such years instead, and a birthday that is on the
// 28th must stay there in a leap year, as 2024 shows in the last case.
TEST(ExportCalendar, ALeapDayBirthdayComesEveryYear) {
  // The second-generation record starts in 2024 and carries the birth year 1964 apart, while the
  // first-generation one has 1964 in its date, so their series begin forty years apart.
  const struct {
    const char* record;
    std::vector<std::string> days;
  } cases[] = {
      {"1430\tPIT_CLDR2_BIRTHDAY\t1431\t2024-02-29T00:00\t1433\tLeap\t1434\t0\t1435\t1964",
       {"20240229", "20250228", "20260228", "20270228"}},
      {"440\tPIT_CLDR_BIRTHDAY\t441\tLeap\t442\t1964-02-29T00:00",
       {"19640229", "19650228", "19660228", "19670228"}},
      // Any other day keeps its own date.
      {"1430\tPIT_CLDR2_BIRTHDAY\t1431\t2023-02-28T00:00\t1433\tEve\t1434\t0",
       {"20230228", "20240228", "20250228", "20260228"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirstFourDays(CalendarToICalendar({Line(c.record)}, "20260101T000000Z")), c.days) << c.record;
}

TEST(ExportCalendar, UidsAreStableAndDistinct) {
  // Two records alike in every field, so a UID made from the content alone would be the same for
  // both.
  const std::vector<Record> entries = {Line("510\tPIT_TODOLIST_NOTE\t511\tA\t512\t1"),
                                       Line("510\tPIT_TODOLIST_NOTE\t511\tA\t512\t1")};
  const auto uids = [](const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(text))
      if (line.rfind("UID:", 0) == 0) found.push_back(line);
    return found;
  };
  const std::vector<std::string> first = uids(CalendarToICalendar(entries, "20260101T000000Z"));
  // Stops here if a UID is missing, since the next line indexes both.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0], first[1]);  // two equal to-dos are still two
  // The second export has another time stamp: a UID must not change with the time of export, or a
  // calendar that reads both would hold the entry twice.
  EXPECT_EQ(first, uids(CalendarToICalendar(entries, "20270101T000000Z")));
}

TEST(ExportContacts, NumbersGroupsAndTextsBecomeTheirProperties) {
  // The first contact has a number of each kind the export tells apart, with a value of its own
  // for each, so a wrong TYPE cannot pass. Its field 217 is 1, which leads to the group record
  // whose 301 is 1, and so to the name Family.
  const std::vector<Record> phonebook = {
      Line("200\tPIT_CONTACT\t202\tAnna Berg\t210\t+358401234567\t209\t+35891\t213\t+4681\t211\t+4722\t212\t+4790\t"
           "214\t+4723\t215\t+4799\t218\t+4733\t219\t+4744\t208\t*#100#\t205\tanna@example.org\t217\t1\t"
           "206\tStorgatan 1\\nStockholm\t204\tA; b, c\\\\d\t226\thttp://anna.example.org\t203\tAnnie\t220\t4"),
      Line("225\tPIT_CONTACT_SIM\t202\tMum\t208\t+358401000001"),
      Line("300\tPIT_CALLERGROUP\t301\t1\t302\tFamily\t303\t3"),
      Line("300\tPIT_CALLERGROUP\t301\t2\t302\tVIP"),
  };
  const std::vector<std::string> lines = Lines(ContactsToVCard(phonebook));
  // Escaping differs by property. In the note a semicolon and a comma get a backslash, and the
  // record's two backslashes become four; in the number each "#" becomes %23. The line break in
  // the address stays the two characters "\n".
  EXPECT_TRUE(HasLines(lines,
                       {"VERSION:4.0", "FN:Anna Berg", "TEL;VALUE=uri;TYPE=cell:tel:+358401234567",
                        "TEL;VALUE=uri;TYPE=\"home,voice\":tel:+35891", "TEL;VALUE=uri;TYPE=\"work,voice\":tel:+4681",
                        "TEL;VALUE=uri;TYPE=fax:tel:+4722", "TEL;VALUE=uri;TYPE=x-car:tel:+4790",
                        "TEL;VALUE=uri;TYPE=x-office:tel:+4723", "TEL;VALUE=uri;TYPE=pager:tel:+4799",
                        "TEL;VALUE=uri;TYPE=x-modem:tel:+4733", "TEL;VALUE=uri;TYPE=x-phone:tel:+4744",
                        // '#' would end a URI.
                        "TEL;VALUE=uri;TYPE=voice:tel:*%23100%23", "EMAIL:anna@example.org",
                        "CATEGORIES;X-TESSEL-GROUP=1:Family", "ADR:;;Storgatan 1\\nStockholm;;;;",
                        "NOTE:A\\; b\\, c\\\\\\\\d", "URL:http://anna.example.org", "NICKNAME:Annie",
                        // The SIM contact says where it lives; every group has a card.
                        "FN:Mum", "X-TESSEL-MEMORY:SIM", "KIND:group", "FN:VIP", "X-TESSEL-GROUP-ID:2"}));
  // Two contacts and two groups make four cards; VIP gets one though no contact belongs to it.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "BEGIN:VCARD"), 4);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "X-TESSEL-MEMORY:SIM"), 1);
}

TEST(ExportContacts, LongLinesFoldAt75OctetsWithoutSplittingACharacter) {
  // 'ä' is two octets: a fold between them would break the text.
  const std::string name(40, 'a');
  // The FN line has 43 octets and fits, while "NOTE:" with sixty umlauts has 125 and must be
  // folded at least once.
  std::string umlauts;
  for (int i = 0; i < 60; ++i) umlauts += "\xC3\xA4";
  const std::string text =
      ContactsToVCard({Line("200\tPIT_CONTACT\t202\t" + name + "\t204\t" + umlauts)});
  // Reads the raw text rather than the result of Lines, which would have undone the folds that are
  // to be checked.
  std::istringstream in(text);
  std::size_t folds = 0;
  for (std::string line; std::getline(in, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');  // CRLF throughout
    line.pop_back();
    // The count leaves out the line end but includes the space that begins a continued line.
    EXPECT_LE(line.size(), 75u) << line;
    if (line[0] == ' ') {
      ++folds;
      // The octet after the fold's space must start a character. Later octets of a UTF-8 character
      // have the bits 10 on top: 0xA4 & 0xC0 is 0x80, while 0xC3 & 0xC0 is 0xC0.
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << "a fold inside a character";
    }
  }
  EXPECT_GE(folds, 1u);
  // Unfolding must give back the whole note, so no octet was lost or added at a fold.
  EXPECT_TRUE(HasLines(Lines(text), {"NOTE:" + umlauts}));
}

TEST(ExportMessages, EveryMessageWithItsFolder) {
  // The first record is no message: it gives folder 6 its name. The last message has 6 in its
  // field 1031 and so comes out with the folderName Family.
  const std::string json = MessagesToJson({
      Line("1006\tPIT_FOLDER_OWNFOLDER\t1011\t6\t1012\tFamily"),
      Line("1020\tPIT_MESSAGE_INBOX\t1031\t1\t1032\t2\t1035\t0\t1036\t1\t1033\tLunch?\\nAt noon\t1080\t+35840\t"
           "1041\t2026-12-21T11:02"),
      Line("1025\tPIT_MESSAGE_OWNFOLDER\t1031\t6\t1032\t1\t1035\t2\t1036\t5\t1033\tDinner\t1081\t+35841"),
  });
  // The parts are looked for one at a time, so the order of the keys does not matter, but the
  // blank after a colon does.
  for (const char* part : {"\"name\": \"Family\"", "\"folder\": \"inbox\"", "\"text\": \"Lunch?\\nAt noon\"",
                           "\"from\": \"+35840\"", "\"serviceCentreTime\": \"2026-12-21T11:02\"", "\"memory\": \"phone\"",
                           "\"folder\": \"own\"", "\"folderName\": \"Family\"", "\"to\": \"+35841\"",
                           "\"memory\": \"sim\"", "\"status\": 5", "\"type\": 2"})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
}

}  // namespace
}  // namespace tslctl

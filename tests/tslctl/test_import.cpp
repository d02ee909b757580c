// Import: the standards' own examples and the older forms phones write, read into backup records;
// what has no place is named; what is malformed is an error with file and line; and an export
// read back gives the records it came from.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>

#include "platform/bstr.h"
#include "tslctl/Export.h"
#include "tslctl/Failure.h"
#include "tslctl/Import.h"
#include "tslformat/Pits.h"

namespace tslctl {
namespace {

using tslformat::Record;

// Writes a record back as its tab-separated line in UTF-8, so one string comparison covers the
// fields, their values and their order.
std::string Text(const Record& r) { return Utf16ToUtf8(tslformat::FormatRecord(r)); }

// Keeps the order of the records, so comparing two lists also compares how they are sorted.
std::vector<std::string> Texts(const std::vector<Record>& records) {
  std::vector<std::string> texts;
  for (const Record& r : records) texts.push_back(Text(r));
  return texts;
}

// A line of the test's own that does not parse throws from value(), which ends the test at once.
Record Line(const std::string& line) { return tslformat::ParseRecord(Utf8ToUtf16(line)).value(); }

// The phone's local time is UTC while these run, so that times in UTC or a zone read the same anywhere.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer from getenv may become invalid with the setenv below, so the value is copied
    // first.
    const char* tz = getenv("TZ");
    savedTz_ = tz ? tz : "";
    // An unset TZ and an empty one mean different things to the C library, so they are kept apart
    // for TearDown.
    hadTz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ for the local time functions.
    tzset();
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", savedTz_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }
  // Imports a single source from memory. The ending of the name decides whether it is read as
  // cards or as a calendar, and the name stands in front of the line number in warnings and
  // errors.
  static Imported Read(const std::string& name, const std::string& text) { return ImportSources({{name, text}}); }
  // True if any warning contains the part, so a test can ask for the telling words without the
  // whole sentence.
  static bool Warned(const Imported& imported, const std::string& part) {
    return std::any_of(imported.warnings.begin(), imported.warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
  }

 private:
  // The TZ found by SetUp; it counts only if hadTz_ is true, otherwise TearDown unsets the
  // variable.
  std::string savedTz_;
  bool hadTz_ = false;
};

// The example card of the vCard 4.0 standard (its names replaced).
constexpr const char* kVCard4Example =
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Sam Example\r\n"
    "N:Example;Sam;;;ing. jr,M.Sc.\r\n"
    "BDAY:--0203\r\n"
    "ANNIVERSARY:20090808T1430-0500\r\n"
    "GENDER:M\r\n"
    "LANG;PREF=1:fr\r\n"
    "LANG;PREF=2:en\r\n"
    "ORG;TYPE=work:Example Org\r\n"
    "ADR;TYPE=work:;Suite D2-630;2875 Laurier;\r\n"
    " Quebec;QC;G1V 2M2;Canada\r\n"
    "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102\r\n"
    "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501\r\n"
    "EMAIL;TYPE=work:sam.example@example.org\r\n"
    "GEO;TYPE=work:geo:46.772673,-71.282945\r\n"
    "KEY;TYPE=work;VALUE=uri:\r\n"
    " http://www.example.org/sam.asc\r\n"
    "TZ:-0500\r\n"
    "URL;TYPE=home:http://sam.example.org\r\n"
    "END:VCARD\r\n";

// The example card of vCard 3.0 (names replaced), with its lower-case "vCard".
constexpr const char* kVCard3Example =
    "BEGIN:vCard\r\n"
    "VERSION:3.0\r\n"
    "FN:Fran Example\r\n"
    "ORG:Example Development Corporation\r\n"
    "ADR;TYPE=WORK,POSTAL,PARCEL:;;6544 Battleford Drive\r\n"
    " ;Raleigh;NC;27613-3502;U.S.A.\r\n"
    "TEL;TYPE=VOICE,MSG,WORK:+1-919-676-9515\r\n"
    "TEL;TYPE=FAX,WORK:+1-919-676-9564\r\n"
    "EMAIL;TYPE=INTERNET,PREF:Fran_Example@example.com\r\n"
    "EMAIL;TYPE=INTERNET:fran@example.net\r\n"
    "URL:http://home.example.net/~fran\r\n"
    "END:vCard\r\n";

// As older phones write: vCard 2.1, bare types, quoted-printable with a soft line break, Latin-1.
constexpr const char* kVCard21 =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\r\n"
    "TEL;CELL;VOICE:+49171123456\r\n"
    "TEL;HOME:+4930123456\r\n"
    "TEL;CAR:+49172000000\r\n"
    "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:First line=0D=0ASecond =C3=\r\n"
    "=A4 line\r\n"
    "ADR;HOME;CHARSET=ISO-8859-1:;;Hauptstra\xDF" "e 1;Berlin;;;\r\n"
    "END:VCARD\r\n";

TEST_F(ImportTest, VCardExamplesOfEveryVersion) {
  // Where a number has several types, the more special one wins: "work,cell" goes to 210 like a
  // mobile number, and "FAX,WORK" to 211 like a fax. Empty parts of an address are dropped and the
  // others joined by line breaks. The 2.1 card has no FN, so its name is made from N, given name
  // first. Its soft line break falls inside a character: =C3 and =A4 must be joined before they
  // are decoded as UTF-8.
  const struct {
    const char* text;
    std::string record;
    std::vector<std::string> leftOut;
  } cases[] = {
      {kVCard4Example,
       "200\tPIT_CONTACT\t202\tSam Example\t206\tSuite D2-630\\n2875 Laurier\\nQuebec\\nQC\\nG1V 2M2\\nCanada\t"
       "213\t+1-418-656-9254\t210\t+1-418-262-6501\t205\tsam.example@example.org\t226\thttp://sam.example.org",
       {"ANNIVERSARY", "BDAY", "GENDER", "GEO", "KEY", "LANG", "ORG", "TZ", "\";ext=102\" of a number"}},
      {kVCard3Example,
       "200\tPIT_CONTACT\t202\tFran Example\t206\t6544 Battleford Drive\\nRaleigh\\nNC\\n27613-3502\\nU.S.A.\t"
       "213\t+1-919-676-9515\t211\t+1-919-676-9564\t205\tFran_Example@example.com\t205\tfran@example.net\t"
       "226\thttp://home.example.net/~fran",
       {"ORG"}},
      {kVCard21,
       "200\tPIT_CONTACT\t202\tJ\xC3\xBCrgen M\xC3\xBCller\t210\t+49171123456\t209\t+4930123456\t212\t+49172000000\t"
       "204\tFirst line\\r\\nSecond \xC3\xA4 line\t206\tHauptstra\xC3\x9F" "e 1\\nBerlin",
       {}},
  };
  for (const auto& c : cases) {
    const Imported imported = Read("cards.vcf", c.text);
    // Stops the test before the record is indexed if the card gave none or several.
    ASSERT_EQ(imported.phonebook.size(), 1u) << c.record;
    EXPECT_EQ(Text(imported.phonebook[0]), c.record);
    for (const std::string& name : c.leftOut) EXPECT_TRUE(Warned(imported, name)) << name;
    // A card with nothing left out must give no warning at all; otherwise a warning names the
    // contact with the file and the line where its card begins. The message after << is evaluated
    // only when the check fails, so warnings[0] is not read from an empty list here.
    if (c.leftOut.empty()) EXPECT_TRUE(imported.warnings.empty()) << imported.warnings[0];
    else EXPECT_TRUE(Warned(imported, "cards.vcf:1: contact")) << imported.warnings[0];
  }
}

TEST_F(ImportTest, CallerGroupsByNumberAndByName) {
  // One card names its group's number, one only a name that has a group card, one a new name.
  const Imported imported = Read("g.vcf",
                                 "BEGIN:VCARD\nVERSION:4.0\nFN:A\nCATEGORIES;X-TESSEL-GROUP=3:Friends\nEND:VCARD\n"
                                 "BEGIN:VCARD\nVERSION:4.0\nFN:B\nCATEGORIES:Family,Golf\nEND:VCARD\n"
                                 "BEGIN:VCARD\nVERSION:4.0\nFN:C\nCATEGORIES:Chess\nX-TESSEL-MEMORY:SIM\nEND:VCARD\n"
                                 // Its number comes after a card that named it without one.
                                 "BEGIN:VCARD\nVERSION:4.0\nFN:D\nCATEGORIES:Chess\nEND:VCARD\n"
                                 "BEGIN:VCARD\nVERSION:4.0\nFN:E\nCATEGORIES;X-TESSEL-GROUP=4:Chess\nEND:VCARD\n"
                                 "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:Family\nX-TESSEL-GROUP-ID:1\nEND:VCARD\n");
  // Phone contacts come first, then the SIM's, which moves C behind E, then the groups by number.
  // Nothing names group 2, so it is filled in with an empty name to keep the numbers without a
  // gap.
  EXPECT_EQ(Texts(imported.phonebook),
            (std::vector<std::string>{"200\tPIT_CONTACT\t202\tA\t217\t3", "200\tPIT_CONTACT\t202\tB\t217\t1",
                                      "200\tPIT_CONTACT\t202\tD\t217\t4", "200\tPIT_CONTACT\t202\tE\t217\t4",
                                      "225\tPIT_CONTACT_SIM\t202\tC\t217\t4",
                                      "300\tPIT_CALLERGROUP\t301\t1\t302\tFamily",
                                      "300\tPIT_CALLERGROUP\t301\t2\t302\t",
                                      "300\tPIT_CALLERGROUP\t301\t3\t302\tFriends",
                                      "300\tPIT_CALLERGROUP\t301\t4\t302\tChess"}));
  EXPECT_TRUE(Warned(imported, "g.vcf:6: contact \"B\": CATEGORIES beyond the first"));
}

// An empty file, or a calendar without entries, is no error, but the user is told that it gave
// nothing.
TEST_F(ImportTest, AFileWithNothingInItSaysSo) {
  EXPECT_TRUE(Warned(Read("empty.vcf", ""), "empty.vcf holds no cards"));
  EXPECT_TRUE(Warned(Read("empty.ics", "BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR\n"), "empty.ics holds no entries"));
}

TEST_F(ImportTest, GroupNumbersWithAGapAreFilledAndNamed) {
  // The one card names group 2, so group 1 has to be made up with an empty name, and a warning
  // says so.
  const Imported imported =
      Read("g.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN:A\nCATEGORIES;X-TESSEL-GROUP=2:VIP\nEND:VCARD\n");
  EXPECT_EQ(Texts(imported.phonebook),
            (std::vector<std::string>{"200\tPIT_CONTACT\t202\tA\t217\t2", "300\tPIT_CALLERGROUP\t301\t1\t302\t",
                                      "300\tPIT_CALLERGROUP\t301\t2\t302\tVIP"}));
  EXPECT_TRUE(Warned(imported, "caller group 1 is named nowhere"));
}

// The standard's example calendars (shortened), in UTC, in a zone of their own, a to-do and a journal.
TEST_F(ImportTest, ICalendarExamples) {
  // The expected records also show what a missing property becomes: a meeting without an alarm
  // gets the alarm time -1 and type 0, one without a rule the recurrence 0, one without LOCATION
  // an empty 1429, and a to-do without PRIORITY gets 2. In the zoned event 08:30 at -04:00 is
  // 12:30 in UTC, which is the phone's time here. The journal's text is unfolded first and its
  // escapes stay as the record writes them.
  const struct {
    const char* text;
    std::string record;
    std::vector<std::string> leftOut;
  } cases[] = {
      {"BEGIN:VCALENDAR\r\nPRODID:-//xyz Corp//NONSGML PDA Calendar Version 1.0//EN\r\nVERSION:2.0\r\n"
       "BEGIN:VEVENT\r\nDTSTAMP:19960704T120000Z\r\nUID:uid1@example.com\r\nORGANIZER:mailto:jsmith@example.com\r\n"
       "DTSTART:19960918T143000Z\r\nDTEND:19960920T220000Z\r\nSTATUS:CONFIRMED\r\nCATEGORIES:CONFERENCE\r\n"
       "SUMMARY:Networld+Interop Conference\r\nDESCRIPTION:Networld+Interop Conference\r\n  and Exhibit\\nAtlanta "
       "World Congress Center\\n\r\n Atlanta\\, Georgia\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "1420\tPIT_CLDR2_MEETING\t1421\t1996-09-20T22:00\t1422\t1996-09-18T14:30\t1423\tNetworld+Interop Conference\t"
       "1424\t-1\t1425\t0\t1426\t0\t1427\t0\t1428\t32\t1429\t",
       {"CATEGORIES", "DESCRIPTION", "ORGANIZER"}},
      {"BEGIN:VCALENDAR\r\nPRODID:-//RDU Software//NONSGML HandCal//EN\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\n"
       "TZID:America/New_York\r\nBEGIN:STANDARD\r\nDTSTART:19981025T020000\r\nTZOFFSETFROM:-0400\r\n"
       "TZOFFSETTO:-0500\r\nTZNAME:EST\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19990404T020000\r\n"
       "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nTZNAME:EDT\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\n"
       "DTSTAMP:19980309T231000Z\r\nUID:guid-1.example.com\r\nORGANIZER;ROLE=CHAIR:mailto:mrbig@example.com\r\n"
       "ATTENDEE;RSVP=TRUE;ROLE=REQ-PARTICIPANT;CUTYPE=GROUP:\r\n mailto:employee-A@example.com\r\n"
       "DESCRIPTION:Project XYZ Review Meeting\r\nCATEGORIES:MEETING\r\nCLASS:PUBLIC\r\nCREATED:19980309T130000Z\r\n"
       "SUMMARY:XYZ Project Review\r\nDTSTART;TZID=America/New_York:19980312T083000\r\n"
       "DTEND;TZID=America/New_York:19980312T093000\r\nLOCATION:1CP Conference Room 4350\r\nEND:VEVENT\r\n"
       "END:VCALENDAR\r\n",
       // Its zone's first onset is in October: before it the offset it comes from, -04:00, holds.
       "1420\tPIT_CLDR2_MEETING\t1421\t1998-03-12T13:30\t1422\t1998-03-12T12:30\t1423\tXYZ Project Review\t"
       "1424\t-1\t1425\t0\t1426\t0\t1427\t0\t1428\t32\t1429\t1CP Conference Room 4350",
       {"ATTENDEE", "CLASS"}},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//ABC Corporation//NONSGML My Product//EN\r\nBEGIN:VTODO\r\n"
       "DTSTAMP:19980130T134500Z\r\nSEQUENCE:2\r\nUID:uid4@example.com\r\nORGANIZER:mailto:unclesam@example.com\r\n"
       "ATTENDEE;PARTSTAT=ACCEPTED:mailto:jqpublic@example.com\r\nDUE:19980415T000000\r\nSTATUS:NEEDS-ACTION\r\n"
       "SUMMARY:Submit Income Taxes\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;VALUE=DATE-TIME:19980403T120000Z\r\n"
       "ATTACH;FMTTYPE=audio/basic:http://example.com/pub/audio-\r\n files/ssbanner.aud\r\nREPEAT:4\r\n"
       "DURATION:PT1H\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
       "510\tPIT_TODOLIST_NOTE\t511\tSubmit Income Taxes\t512\t2",
       {"DUE", "STATUS", "VALARM"}},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//ABC Corporation//NONSGML My Product//EN\r\nBEGIN:VJOURNAL\r\n"
       "DTSTAMP:19970324T120000Z\r\nUID:uid5@example.com\r\nORGANIZER:mailto:jsmith@example.com\r\nSTATUS:DRAFT\r\n"
       "CLASS:PUBLIC\r\nCATEGORIES:Project Report,XYZ,Weekly Meeting\r\nDESCRIPTION:Project xyz Review Meeting "
       "Minutes\\n\r\n Agenda\\n1. Review of project version 1.0 requirements.\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n",
       "1610\tPIT_NOTES_NOTE\t1611\t0\t1612\tProject xyz Review Meeting Minutes\\nAgenda\\n1. Review of project "
       "version 1.0 requirements.",
       {"CATEGORIES", "STATUS"}},
  };
  for (const auto& c : cases) {
    const Imported imported = Read("cal.ics", c.text);
    // A VTIMEZONE or an alarm in the file must not become an entry of its own.
    ASSERT_EQ(imported.calendar.size(), 1u) << c.record;
    EXPECT_EQ(Text(imported.calendar[0]), c.record);
    // What the record has no place for must be named in a warning, so that nothing is lost in
    // silence.
    for (const std::string& name : c.leftOut) EXPECT_TRUE(Warned(imported, name)) << name;
  }
}

TEST_F(ImportTest, RecurrenceAndAlarmsTheirPhoneEquals) {
  // Wraps the lines in an otherwise fixed meeting at 09:00 on 10 May 2024, so that the rule and
  // the alarm are the sole difference between the cases.
  const auto event = [](const std::string& lines) {
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//t//t//EN\nBEGIN:VEVENT\nUID:1\nDTSTAMP:20240101T000000Z\n"
           "DTSTART:20240510T090000\nSUMMARY:S\n" + lines + "END:VEVENT\nEND:VCALENDAR\n";
  };
  // INTERVAL=2 with WEEKLY is 2 x 7 x 24 = 336 hours, and a yearly rule is written as 65535. An
  // alarm given as a date is turned into minutes before the start: 08:00 for 09:00 is 60. DISPLAY
  // gives alarm type 1 and AUDIO type 2. A monthly rule has no counterpart and leaves 0, while a
  // daily rule with COUNT keeps its 24 and loses just its end; both are reported.
  const struct {
    std::string lines;
    const char* recurrence;  // the meeting's 1425
    const char* alarmTime;   // 1424
    const char* alarmType;   // 1426
    const char* warning;     // "" for none
  } cases[] = {
      {"RRULE:FREQ=WEEKLY;INTERVAL=2\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:S\nTRIGGER:-PT30M\nEND:VALARM\n",
       "336", "30", "1", ""},
      {"RRULE:FREQ=YEARLY\nBEGIN:VALARM\nACTION:AUDIO\nTRIGGER;VALUE=DATE-TIME:20240510T080000\nEND:VALARM\n",
       "65535", "60", "2", ""},
      {"RRULE:FREQ=MONTHLY;BYDAY=1FR\n", "0", "-1", "0", "RRULE FREQ=MONTHLY"},
      {"RRULE:FREQ=DAILY;COUNT=5\n", "24", "-1", "0", "the end and the BY parts of its RRULE"},
  };
  for (const auto& c : cases) {
    const Imported imported = Read("r.ics", event(c.lines));
    ASSERT_EQ(imported.calendar.size(), 1u);
    const Record& r = imported.calendar[0];
    EXPECT_EQ(r.Text(PIT_CLDR2_MEETING_RECURRENCE), Utf8ToUtf16(c.recurrence)) << c.lines;
    EXPECT_EQ(r.Text(PIT_CLDR2_MEETING_ALARM_TIME), Utf8ToUtf16(c.alarmTime)) << c.lines;
    EXPECT_EQ(r.Text(PIT_CLDR2_MEETING_ALARM_TYPE), Utf8ToUtf16(c.alarmType)) << c.lines;
    // An empty warning in the table asks for no warnings whatever, not merely for none of a
    // certain kind.
    if (*c.warning) EXPECT_TRUE(Warned(imported, c.warning)) << c.lines;
    else EXPECT_TRUE(imported.warnings.empty()) << imported.warnings[0];
  }
}

TEST_F(ImportTest, ZonedTimesAsTheStandardReadsThem) {
  // Central European time as a file defines it: +02:00 from the last Sunday of March at 02:00,
  // +01:00 from the last Sunday of October at 03:00.
  constexpr const char* kBerlin =
      "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:DAYLIGHT\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\n"
      "DTSTART:19700329T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\nEND:DAYLIGHT\nBEGIN:STANDARD\n"
      "TZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nDTSTART:19701025T030000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
      "END:STANDARD\nEND:VTIMEZONE\n";
  const auto calendar = [](const std::string& zones, const std::string& lines) {
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//t//t//EN\n" + zones +
           "BEGIN:VEVENT\nUID:1\nDTSTAMP:20240101T000000Z\nSUMMARY:Sauna\n" + lines + "END:VEVENT\nEND:VCALENDAR\n";
  };
  // The times pass through UTC into the phone's zone. TZ strings count westward, so JST-9 is nine
  // hours ahead of UTC and 12:00 read as UTC becomes 21:00. On 27 October the first 02:30 is at
  // +02:00, so 00:30 in UTC, and 03:30 is at +01:00, so 02:30. On 31 March 02:30 is read at
  // +01:00, so 01:30 in UTC, which a phone in that zone shows as 03:30. An event without an end
  // ends when it starts.
  const struct {
    const char* phoneZone;  // the phone's local time, as TZ
    std::string text;
    const char* start;  // the meeting's 1422
    const char* end;    // 1421
    const char* warning;
  } cases[] = {
      // A zone the file does not define and no database knows: UTC, and said, once for the entry.
      {"JST-9", calendar("", "DTSTART;TZID=EEST:20240610T120000\nDTEND;TZID=EEST:20240610T130000\n"),
       "2024-06-10T21:00", "2024-06-10T22:00",
       "cal.ics:4: \"Sauna\": the time zone \"EEST\" is unknown (no VTIMEZONE and no zone of that name); its times "
       "are read as UTC"},
      {"JST-9", calendar("", "DTSTART;TZID=EEST:20240610T120000\nDURATION:PT30M\n"), "2024-06-10T21:00",
       "2024-06-10T21:30", "\"EEST\" is unknown"},
      // 02:30 on the day summer time ends comes twice: the first, still in summer time.
      {"UTC", calendar(kBerlin, "DTSTART;TZID=Europe/Berlin:20241027T023000\n"), "2024-10-27T00:30",
       "2024-10-27T00:30", ""},
      {"UTC", calendar(kBerlin, "DTSTART;TZID=Europe/Berlin:20241027T033000\n"), "2024-10-27T02:30",
       "2024-10-27T02:30", ""},
      // 02:30 on the day summer time begins does not exist: the offset from before the gap, so 03:30.
      {"CET-1CEST,M3.5.0,M10.5.0/3", calendar(kBerlin, "DTSTART;TZID=Europe/Berlin:20240331T023000\n"),
       "2024-03-31T03:30", "2024-03-31T03:30", ""},
      {"UTC", calendar(kBerlin, "DTSTART;TZID=Europe/Berlin:20240331T023000\n"), "2024-03-31T01:30",
       "2024-03-31T01:30", ""},
  };
  for (const auto& c : cases) {
    // Replaces the UTC set by SetUp for this case; TearDown still restores the TZ the process came
    // with, as that was saved before.
    setenv("TZ", c.phoneZone, 1);
    tzset();
    const Imported imported = Read("cal.ics", c.text);
    ASSERT_EQ(imported.calendar.size(), 1u) << c.text;
    EXPECT_EQ(imported.calendar[0].Text(PIT_CLDR2_MEETING_START_TIME), Utf8ToUtf16(c.start)) << c.text;
    EXPECT_EQ(imported.calendar[0].Text(PIT_CLDR2_MEETING_END_TIME), Utf8ToUtf16(c.end)) << c.text;
    if (*c.warning) EXPECT_TRUE(Warned(imported, c.warning)) << c.text << (imported.warnings.empty() ? "" : imported.warnings[0]);
    else EXPECT_TRUE(imported.warnings.empty()) << imported.warnings[0];
    // Start and end may both name the unknown zone, as in the first case, yet the entry is to be
    // reported once.
    EXPECT_LE(imported.warnings.size(), 1u) << c.text;
  }
}

TEST_F(ImportTest, MalformedFilesAreErrorsWithFileAndLine) {
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"a.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN Anna\nEND:VCARD\n", "a.vcf:3: not a content line"},
      {"a.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN:Anna\n", "a.vcf:1: the card has no END:VCARD"},
      {"a.vcf", "FN:Anna\n", "a.vcf:1: \"FN\" outside a card"},
      {"a.vcf", "BEGIN:VCARD\nVERSION:5.0\nEND:VCARD\n", "a.vcf:2: unknown vCard version"},
      {"a.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN:M\xFC" "ller\nEND:VCARD\n", "a.vcf:3: the value is not UTF-8"},
      {"a.vcf", "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=NO-SUCH-SET:x\nEND:VCARD\n", "a.vcf:3: the value is not in"},
      {"b.ics", "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nSUMMARY:x\nEND:VCALENDAR\n",
       "b.ics:5: END:VCALENDAR where END:VEVENT belongs"},
      {"b.ics", "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nSUMMARY x\nEND:VEVENT\nEND:VCALENDAR\n",
       "b.ics:4: not a content line"},
      {"b.ics", "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:1\nEND:VEVENT\n",
       "b.ics:1: BEGIN:VCALENDAR has no END"},
      {"b.ics", "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VTODO\nUID:1\nEND:VTODO\nEND:VCALENDAR\n"
                "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:2\nRRULE:FREQ=SOMETIMES\nEND:VEVENT\nEND:VCALENDAR\n",
       "b.ics:9: Can't parse as RECUR value"},
      {"c.txt", "", "c.txt is neither a vCard (.vcf) nor an iCalendar (.ics) file"},
  };
  for (const auto& c : cases) {
    try {
      // The result is dropped because the call must throw; coming back from it is the failure.
      Read(c.name, c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const CFailure& failure) {
      // Compares a part of the message, so the wording after it may change, but the file, the line
      // and the start of the reason may not.
      EXPECT_NE(std::string(failure.what()).find(c.error), std::string::npos) << failure.what();
    }
  }
}

// What the demo phone's calendar and phonebook hold, each kind of record once or more.
const char* const kCalendar[] = {
    "1420\tPIT_CLDR2_MEETING\t1421\t2024-05-10T10:00\t1422\t2024-05-10T09:00\t1423\tProject review\t1424\t15\t"
    "1425\t0\t1426\t2\t1427\t0\t1428\t32\t1429\tRoom 4",
    "1420\tPIT_CLDR2_MEETING\t1421\t2024-05-13T08:45\t1422\t2024-05-13T08:30\t1423\tStand-up, daily\t1424\t-1\t"
    "1425\t24\t1426\t0\t1427\t1\t1428\t16\t1429\t",
    "1440\tPIT_CLDR2_CALLTO\t1441\t2024-05-11T17:00\t1442\t+358401234567\t1443\tAnna Berg\t1444\t1\t1445\t5\t"
    "1446\t0\t1447\t32\t1448\t0",
    "1430\tPIT_CLDR2_BIRTHDAY\t1431\t2024-07-14T00:00\t1432\t1440\t1433\tCecilia Dahl\t1434\t2\t1435\t1985\t"
    "1436\t0\t1437\t32",
    "1430\tPIT_CLDR2_BIRTHDAY\t1431\t2024-02-29T00:00\t1432\t-1\t1433\tLeap Day\t1434\t0\t1435\t1964\t"
    "1436\t0\t1437\t32",
    "1450\tPIT_CLDR2_MEMO\t1451\t2024-06-02T00:00\t1452\t2024-06-01T00:00\t1453\tWater the plants\\nand the lawn\t"
    "1454\t336\t1455\t0\t1456\t-1\t1457\t0\t1458\t32",
    "1450\tPIT_CLDR2_MEMO\t1451\t2024-06-01T00:00\t1452\t2024-06-01T00:00\t1453\tOdd\t1454\t100\t1455\t1\t"
    "1456\t-1\t1457\t0\t1458\t32",
    "1460\tPIT_CLDR2_REMINDER\t1461\t2024-05-15T12:00\t1462\tCall the garage\t1463\t1",
    "1460\tPIT_CLDR2_REMINDER\t1461\t2024-05-18T08:00\t1462\tBuy flowers\t1463\t0",
    "510\tPIT_TODOLIST_NOTE\t511\tRenew the passport\t512\t1",
    "510\tPIT_TODOLIST_NOTE\t511\tCall the dentist\t512\t2",
    "510\tPIT_TODOLIST_NOTE\t511\tWater the plants\t512\t3",
    "1610\tPIT_NOTES_NOTE\t1611\t0\t1612\tShoe size 38; gloves 7",
    "1610\tPIT_NOTES_NOTE\t1611\t2",
};

// The records hold all the fields the import writes, defaults such as -1 for no alarm included,
// since a field left out there would come back filled in and differ. The list covers cases with no
// plain iCalendar form: the recurrence 100, which travels in a private property, a birthday on 29
// February, and a note with no text field.
TEST_F(ImportTest, AnExportedCalendarReadsBackAsItWas) {
  std::vector<Record> calendar;
  for (const char* line : kCalendar) calendar.push_back(Line(line));
  // The sources are joined in one calendar and read at once, so this also shows that the entries
  // keep their order across all their kinds.
  const Imported imported = Read("calendar.ics", CalendarToICalendar(calendar, "20260101T000000Z"));
  EXPECT_EQ(Texts(imported.calendar), Texts(calendar));
  // A calendar that came from the phone must not give a warning, since the export writes nothing
  // that the import has no place for.
  EXPECT_TRUE(imported.warnings.empty()) << imported.warnings[0];
}

TEST_F(ImportTest, ExportedContactsReadBackWithTheirKindsAndGroups) {
  // The first contact's numbers stand in no numeric order (219, 209, 213, 208), so equality also
  // shows that their order survives. Its last number holds "#", which is written as %23 and must
  // be decoded again. The second contact has characters that need escaping, and a group number
  // that has to lead back to VIP. The records are listed as the import sorts them: phone, SIM,
  // groups.
  const std::vector<std::string> phonebook = {
      "200\tPIT_CONTACT\t202\tCecilia Dahl\t210\t+4791\t211\t+4722\t212\t+4790\t214\t+4723\t215\t+4799\t218\t+4733\t"
      "219\t+4744\t209\t+4755\t213\t+4766\t208\t*#100#",
      "200\tPIT_CONTACT\t202\tBertil; Carlsson\t203\tBert\t205\tb@example.org\t206\tStorgatan 1\\nStockholm\t"
      "204\tA, b\\\\c\t226\thttp://b.example.org\t217\t2",
      "225\tPIT_CONTACT_SIM\t202\tMum\t208\t+358401000001",
      "300\tPIT_CALLERGROUP\t301\t1\t302\tFamily",
      "300\tPIT_CALLERGROUP\t301\t2\t302\tVIP",
  };
  std::vector<Record> records;
  for (const std::string& line : phonebook) records.push_back(Line(line));
  const Imported imported = Read("contacts.vcf", ContactsToVCard(records));
  // Compares the whole phonebook, so a group card that was read as a contact, or a SIM contact
  // that became a phone contact, would show here.
  EXPECT_EQ(Texts(imported.phonebook), phonebook);
  EXPECT_TRUE(imported.warnings.empty()) << imported.warnings[0];
}

}  // namespace
}  // namespace tslctl

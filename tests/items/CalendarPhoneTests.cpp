// The calendar on the simulated phone through the engine's read, write and erase tasks: the three
// access paths, the nine entry kinds, every field of every data-object interface, the conversions
// between the generations and the failures that must be heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "SimPhone.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/calendar/Calendar.h"
#include "items/calendar/CalendarItem.h"
#include "platform/oledate.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using Json = nlohmann::json;
using Fields = std::map<int, std::string>;
using Entry = std::pair<int, Fields>;

constexpr HRESULT kFail = E_FAIL;

// Builds an image with one calendar section. Both section and store are pasted in as they are, so
// store must be valid JSON: with "indexedCalendar" and {"entries": []} the phone has an empty
// indexed calendar. The product code decides which calendar path the engine takes, so it has to
// suit the section.
std::string Image(const std::string& productCode, const std::string& section, const std::string& store) {
  return R"({"version": 1, "identity": {"productCode": ")" + productCode +
         R"(", "imei": "356938035643809", "phoneId": "T-1"}, "connection": {"networkType": 1, "mediaType": 5}, ")" +
         section + R"(": )" + store + "}";
}

// Gives the form that Date reads and the images use, such as 2002-05-10T12:00:00, so dates can be
// compared as text. Parts of a second are not shown.
std::string DateText(DATE date) { return COleDateTime(date).Format("%Y-%m-%dT%H:%M:%S"); }

// The text must hold all six numbers; a date without a time fails the test.
DATE Date(const char* text) {
  int y, mo, d, h, mi, s;
  EXPECT_EQ(std::sscanf(text, "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << text;
  return COleDateTime(y, mo, d, h, mi, s);
}

// Turns a value in memory into the text the tables use. Dates and booleans are formatted here, so
// that a date reads like the image's own text and a boolean like JSON's true or false; other types
// use the item's own string form.
std::string Text(const CPhoneItem& item) {
  const auto& value = static_cast<const CPropertyPhoneItem&>(item);
  const VARIANT& v = value.GetVariant();
  if (v.vt == VT_DATE) return DateText(v.date);
  if (v.vt == VT_BOOL) return v.boolVal ? "true" : "false";
  return Utf16ToUtf8(value.GetString().str());
}

// A saved field as the tests write them: dates (saved as numbers when not whole seconds) as text.
Json Normal(const Json& value) { return value.is_number_float() ? Json(DateText(value.get<double>())) : value; }

// Runs the engine's tasks on an attached image and looks at the result from three sides: Entries
// shows the engine's memory, Saved shows what the phone holds, and Taken shows the events.
// NewMemory replaces the read when a test needs entries that the attached phone could not have
// supplied.
class CalendarTest : public enginetest::SimPhoneTest {
 protected:
  // Another phone replaces the one attached before.
  void AttachImage(const std::string& json) {
    // image_ is empty until the first attach, so it also tells whether a phone has to be removed
    // first. It keeps the path because Saved reads the same file again after a flush.
    if (!image_.empty()) Remove();
    image_ = WriteImage(json);
    Attach(image_);
    events.Take();
  }
  void AttachFile(const char* name) {
    std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/" + name);
    // The text goes through AttachImage, so the phone works on an image written for the test, and
    // changes made by a write or an erase go there and not into the shipped file.
    AttachImage(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  void Select(std::initializer_list<int> items) {
    // Clearing from item 0 first makes the list the whole selection; without it the items of an
    // earlier call would stay selected.
    engine->Select(0, false);
    for (int item : items) engine->Select(item, true);
  }
  // The result tells only how the task ended. Failures of single entries are sent as events and
  // leave it at S_OK, so the tests check both.
  HRESULT Read() { return OnWorker([&] { engine->ReadPhone(); }); }
  HRESULT Write() { return OnWorker([&] { engine->WritePhone(); }); }
  HRESULT Erase() { return OnWorker([&] { engine->ErasePhone(); }); }

  // The calendar sits inside the calendar group, so two lookups are needed. The reference is to
  // the engine's own tree, which NewMemory changes through it; it must be fetched again once the
  // memory is replaced.
  CObjectPhoneItem& Calendar() const {
    auto* group = static_cast<CObjectPhoneItem*>(engine->GetMemory()->FindChild(PIT_CALENDARGROUP));
    return *static_cast<CObjectPhoneItem*>(group->FindChild(PIT_CALENDAR));
  }
  // Copies the calendar to plain text values that can be kept across tasks. The entries stay in
  // their order in memory, while the fields are keyed by PIT, so comparing two results depends on
  // the order of entries but not on that of fields.
  std::vector<Entry> Entries() const {
    std::vector<Entry> entries;
    const CObjectPhoneItem& calendar = Calendar();
    for (std::size_t i = 0; i < calendar.GetChildCount(); ++i) {
      const auto& entry = *static_cast<const CObjectPhoneItem*>(calendar.GetChild(i));
      Fields fields;
      for (std::size_t f = 0; f < entry.GetChildCount(); ++f)
        fields[entry.GetChild(f)->GetPit()] = Text(*entry.GetChild(f));
      entries.emplace_back(entry.GetPit(), std::move(fields));
    }
    return entries;
  }
  // Takes its own copy and orders by entry PIT, then by field PITs and values. It serves
  // comparisons in which the order of the entries may rightly differ.
  static std::vector<Entry> Sorted(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end());
    return entries;
  }
  // The entries of one calendar of the phone image as the phone now holds them.
  Json Saved(const char* section) {
    // The simulated phone has to write its state to the image file before the file can be read
    // back.
    EXPECT_EQ(control->Flush(), S_OK);
    std::ifstream in(image_);
    return Json::parse(in)[section]["entries"];
  }

  // A memory holding only the given entries, as a file load leaves it.
  using Value = std::variant<double, LONG, SHORT, const char16_t*>;
  void NewMemory(const std::vector<std::pair<int, std::vector<std::pair<int, Value>>>>& entries) {
    engine->ReplaceMemory();
    // Clears the in-memory marks for the whole tree, so that only the kinds marked below count as
    // present.
    engine->Catalogue().SetInMemorySubtree(0, false);
    // Each entry is a PIT with its field values. Fields that are not listed get no child at all,
    // which is how the tests describe a backup without that value.
    for (const auto& [pit, values] : entries) {
      auto& entry = static_cast<CObjectPhoneItem&>(*Calendar().AddChild(pit));
      for (const auto& [fieldPit, value] : values) {
        auto& child = static_cast<CPropertyPhoneItem&>(*entry.AddChild(fieldPit));
        // A variant holds one alternative, so exactly one of the four tests matches and sets the
        // child with its type. Callers spell the type out, as in LONG{3} or SHORT{VARIANT_TRUE},
        // to choose the alternative.
        if (const auto* d = std::get_if<double>(&value)) child.SetDouble(*d, ITEM_READ, S_OK, -1);
        if (const auto* l = std::get_if<LONG>(&value)) child.SetLong(*l, ITEM_READ, S_OK, -1);
        if (const auto* s = std::get_if<SHORT>(&value)) child.SetShort(*s, ITEM_READ, S_OK, -1);
        if (const auto* t = std::get_if<const char16_t*>(&value)) child.SetString(BSTR(*t), ITEM_READ, S_OK, -1);
      }
      // Marks the kind again after the clearing above, once for each entry, so a kind that occurs
      // twice is simply marked twice.
      engine->MarkInMemory(pit);
    }
  }

  // Take empties the whole event list, so events of other kinds are gone after this call as well.
  // The kind is compared with the start of the line, and an empty kind therefore returns each
  // event.
  std::vector<std::string> Taken(const std::string& kind) {
    std::vector<std::string> lines;
    for (const std::string& line : events.Take())
      if (line.rfind(kind, 0) == 0) lines.push_back(line);
    return lines;
  }
  // Builds the text under which an event is recorded, the kind followed by code and item in
  // brackets, such as ComError(5,200).
  static std::string Error(const char* kind, HRESULT code, int item) {
    return std::string(kind) + "(" + std::to_string(code) + "," + std::to_string(item) + ")";
  }

  std::string image_;
};

// ---- every field of every interface ----

// Which PIT each field of each data-object interface carries, written out by hand: the engine's
// own table must agree with it in both directions.
struct FieldRow {
  // The name of the field under "fields", both in the image that is attached and in the one saved
  // after the write.
  const char* field;
  // Where the value must appear in memory. The same field name has another PIT in each kind: Text
  // is 411 in a meeting and 431 in a memo.
  int pit;
  const char* json;  // the field's value in the image
  const char* text;  // the value in memory
};
struct KindCase {
  // The type code as the section's own calendar uses it. A meeting is 0 on the legacy calendar, 4
  // on the indexed one and 1 in the calendar service.
  int type;
  // The PIT of the entry in memory. The legacy and the indexed calendar share 410 to 440, and the
  // service has its own from 1420 to 1460.
  int entryPit;
  std::vector<FieldRow> rows;
};
struct PathCase {
  const char* productCode;
  const char* section;
  // False for the legacy calendar, for which the test stops after the read because the engine
  // neither writes nor erases there.
  bool writable;
  std::vector<KindCase> kinds;
};

// Within one kind no two fields have the same value, so two fields that are swapped in the
// engine's table give a difference instead of passing by chance. A new field needs a row here with
// a value of its own.
const PathCase kPaths[] = {
    {"NHX-8", "legacyCalendar", false,
     {{0, 410,
       {{"Date", 412, R"("2002-01-01T10:00:00")", "2002-01-01T10:00:00"},
        {"Text", 411, R"("legacy meeting")", "legacy meeting"},
        {"AlarmDate", 413, R"("2002-01-01T09:00:00")", "2002-01-01T09:00:00"}}},
      {1, 420,
       {{"Date", 422, R"("2002-01-02T10:00:00")", "2002-01-02T10:00:00"},
        {"Number", 423, R"("+111")", "+111"},
        {"AlarmDate", 424, R"("2002-01-02T09:00:00")", "2002-01-02T09:00:00"},
        {"Name", 421, R"("legacy caller")", "legacy caller"}}},
      {2, 430,
       {{"Date", 432, R"("2002-01-03T10:00:00")", "2002-01-03T10:00:00"},
        {"Text", 431, R"("legacy memo")", "legacy memo"},
        {"AlarmDate", 434, R"("2002-01-03T09:00:00")", "2002-01-03T09:00:00"}}},
      {3, 440,
       {{"Date", 442, R"("1970-01-04T00:00:00")", "1970-01-04T00:00:00"},
        {"AlarmDate", 443, R"("1970-01-03T09:00:00")", "1970-01-03T09:00:00"},
        {"Name", 441, R"("legacy birthday")", "legacy birthday"}}}}},
    {"RM-2012", "indexedCalendar", true,
     {{4, 410,
       {{"Date", 412, R"("2012-01-01T10:00:00")", "2012-01-01T10:00:00"},
        {"Text", 411, R"("indexed meeting")", "indexed meeting"},
        {"AlarmDate", 413, R"("2012-01-01T09:00:00")", "2012-01-01T09:00:00"},
        {"Recurrence", 414, "3", "3"}}},
      {5, 420,
       {{"Date", 422, R"("2012-01-02T10:00:00")", "2012-01-02T10:00:00"},
        {"Number", 423, R"("+222")", "+222"},
        {"AlarmDate", 424, R"("2012-01-02T09:00:00")", "2012-01-02T09:00:00"},
        {"Name", 421, R"("indexed caller")", "indexed caller"},
        {"Recurrence", 425, "2", "2"}}},
      {6, 430,
       {{"Date", 432, R"("2012-01-03T10:00:00")", "2012-01-03T10:00:00"},
        {"Text", 431, R"("indexed memo")", "indexed memo"},
        {"Recurrence", 433, "1", "1"}}},
      {7, 440,
       {{"Date", 442, R"("1980-01-04T00:00:00")", "1980-01-04T00:00:00"},
        {"AlarmDate", 443, R"("1980-01-03T09:00:00")", "1980-01-03T09:00:00"},
        {"Name", 441, R"("indexed birthday")", "indexed birthday"},
        {"Audio", 444, "true", "true"}}}}},
    {"RM-2040", "calendar", true,
     {{1, 1420,
       {{"EndTime", 1421, R"("2024-01-01T11:00:00")", "2024-01-01T11:00:00"},
        {"StartTime", 1422, R"("2024-01-01T10:00:00")", "2024-01-01T10:00:00"},
        {"Subject", 1423, R"("meeting subject")", "meeting subject"},
        {"AlarmTime", 1424, "11", "11"},
        {"Recurrence", 1425, "24", "24"},
        {"AlarmType", 1426, "2", "2"},
        {"Secrecy", 1427, "3", "3"},
        {"Priority", 1428, "4", "4"},
        {"Location", 1429, R"("meeting room")", "meeting room"}}},
      {2, 1440,
       {{"CallDate", 1441, R"("2024-01-02T10:00:00")", "2024-01-02T10:00:00"},
        {"Number", 1442, R"("+333")", "+333"},
        {"Name", 1443, R"("callee")", "callee"},
        {"AlarmType", 1444, "1", "1"},
        {"AlarmTime", 1445, "12", "12"},
        {"Secrecy", 1446, "5", "5"},
        {"Priority", 1447, "6", "6"},
        {"Recurrence", 1448, "168", "168"}}},
      {4, 1430,
       {{"Birthday", 1431, R"("2024-01-04T00:00:00")", "2024-01-04T00:00:00"},
        {"AlarmTime", 1432, "14", "14"},
        {"Name", 1433, R"("birthday name")", "birthday name"},
        {"AlarmType", 1434, "1", "1"},
        {"Year", 1435, "1977", "1977"},
        {"Secrecy", 1436, "9", "9"},
        {"Priority", 1437, "10", "10"}}},
      {8, 1450,
       {{"EndDate", 1451, R"("2024-01-03T11:00:00")", "2024-01-03T11:00:00"},
        {"StartDate", 1452, R"("2024-01-03T10:00:00")", "2024-01-03T10:00:00"},
        {"Message", 1453, R"("memo text")", "memo text"},
        {"Recurrence", 1454, "336", "336"},
        {"AlarmType", 1455, "2", "2"},
        {"AlarmTime", 1456, "13", "13"},
        {"Secrecy", 1457, "7", "7"},
        {"Priority", 1458, "8", "8"}}},
      {512, 1460,
       {{"Date", 1461, R"("2024-01-05T10:00:00")", "2024-01-05T10:00:00"},
        {"Note", 1462, R"("reminder note")", "reminder note"},
        {"AlarmType", 1463, "2", "2"}}}}},
};

TEST_F(CalendarTest, EveryFieldOfEveryInterfaceTravelsUnderItsOwnPitBothWays) {
  for (const PathCase& path : kPaths) {
    SCOPED_TRACE(path.section);
    // The image and the expected memory are built from the same rows: the json column goes to the
    // phone and the text column is what the read must give.
    std::string store = R"({"entries": [)";
    std::vector<Entry> expected;
    for (const KindCase& kind : path.kinds) {
      std::string fields;
      Fields memory;
      for (const FieldRow& row : kind.rows) {
        fields += (fields.empty() ? "" : ", ") + std::string("\"") + row.field + "\": " + row.json;
        memory[row.pit] = row.text;
      }
      // An empty expected list marks the first entry, which gets no comma before it. The entry
      // must therefore be added to the list after this line.
      store += (expected.empty() ? "" : ", ") + std::string(R"({"type": )") + std::to_string(kind.type) +
               R"(, "fields": {)" + fields + "}}";
      expected.emplace_back(kind.entryPit, memory);
    }
    store += "]}";
    AttachImage(Image(path.productCode, path.section, store));
    // Taken from the phone's own saved file and not from the rows, so the later comparison is
    // between two states saved in the same way.
    const Json original = Saved(path.section);
    Select({TSL_ENG_ITEM_CALENDAR});
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
    EXPECT_EQ(Entries(), expected);
    if (!path.writable) continue;

    // The entries stay in memory while the phone is emptied, so the write below can store them
    // without another read.
    ASSERT_EQ(Erase(), S_OK);
    EXPECT_EQ(Saved(path.section), Json::array());
    ASSERT_EQ(Write(), S_OK);
    const std::vector<std::string> failures = Taken("ComError");
    EXPECT_EQ(failures, std::vector<std::string>{});
    const Json written = Saved(path.section);
    ASSERT_EQ(written.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
      EXPECT_EQ(written[i]["type"], original[i]["type"]);
      // Compares each original field by name. The field count below covers the other direction, a
      // field that the write added without there being one before.
      for (const auto& [field, value] : original[i]["fields"].items())
        EXPECT_EQ(Normal(written[i]["fields"][field]), value) << path.section << " " << i << " " << field;
      EXPECT_EQ(written[i]["fields"].size(), original[i]["fields"].size()) << written[i].dump();
    }
  }
}

// ---- paths and scans ----

TEST_F(CalendarTest, EachModelIsReachedThroughItsOwnPath) {
  struct Case {
    const char* image;
    const char* used;
  } cases[] = {
      {"legacy.json", "LegacyCalendarService.ReadEntry"},
      {"demo.json", "CalendarService.GetLocations"},
      {"indexed.json", "IndexedCalendarService.GetLocations"},
  };
  const char* operations[] = {"LegacyCalendarService.ReadEntry", "CalendarService.GetLocations",
                              "IndexedCalendarService.GetLocations"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    AttachFile(c.image);
    std::map<std::string, LONG> before;
    // The counters are not reset when another phone is attached, so each case starts from its own
    // values.
    for (const char* op : operations) before[op] = CallCount(op);
    Select({TSL_ENG_ITEM_CALENDAR});
    ASSERT_EQ(Read(), S_OK);
    EXPECT_FALSE(Entries().empty());
    EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
    // "Has risen" must equal "is the expected one" for all three operations. A path that was not
    // used fails the test, and so does one used in addition.
    for (const char* op : operations) EXPECT_EQ(CallCount(op) > before[op], std::string(op) == c.used) << op;
  }
}

TEST_F(CalendarTest, TheLegacyScanEndsAtTheFirstEmptyLocationAndNeverWrites) {
  // Makes a legacy phone with count meetings named m1, m2 and so on. The readable flag is what the
  // phone answers when it is asked whether its calendar can be read.
  auto legacy = [](int count, bool readable = true) {
    std::string entries;
    for (int i = 1; i <= count; ++i)
      entries += (i > 1 ? ", " : "") + std::string(R"({"type": 0, "fields": {"Text": "m)") + std::to_string(i) + "\"}}";
    return Image("NHX-8", "legacyCalendar",
                 std::string(R"({"readable": )") + (readable ? "true" : "false") + R"(, "entries": [)" + entries + "]}");
  };
  Select({TSL_ENG_ITEM_CALENDAR});
  // The notes count a unit of their own: only the calendar's entries are counted here.
  engine->Select(TSL_ENG_ITEM_CALENDAR_NOTE, false);
  engine->Select(TSL_ENG_ITEM_CALENDAR_TODO, false);
  AttachImage(legacy(3));
  LONG reads = CallCount("LegacyCalendarService.ReadEntry"), done = CallCount("LegacyCalendarService.EntryDone");
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Entries().size(), 3u);
  EXPECT_EQ(Calendar().GetStatus(), ITEM_READ);
  // Three entries take four reads, the last of which meets the empty location that ends the scan.
  // EntryDone is called for the three entries found and not for the empty location.
  EXPECT_EQ(CallCount("LegacyCalendarService.ReadEntry") - reads, 4);
  EXPECT_EQ(CallCount("LegacyCalendarService.EntryDone") - done, 3);
  const std::vector<std::string> progress = Taken("ProgressResp");
  EXPECT_EQ(progress.front(), "ProgressResp(1,0,-1)");  // one unit for the whole legacy calendar
  EXPECT_EQ(progress.back(), "ProgressResp(1,1,200)");

  // Writing and erasing make no call on a legacy phone.
  reads = CallCount("LegacyCalendarService.ReadEntry");
  ASSERT_EQ(Erase(), S_OK);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(CallCount("LegacyCalendarService.ReadEntry"), reads);
  EXPECT_EQ(Saved("legacyCalendar").size(), 3u);

  AttachImage(legacy(49));
  reads = CallCount("LegacyCalendarService.ReadEntry");
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Entries().size(), 49u);
  // With 49 entries there is no fiftieth call: the scan has an upper limit of 49 locations and
  // does not need an empty one to end.
  EXPECT_EQ(CallCount("LegacyCalendarService.ReadEntry") - reads, 49);

  // Any other failure ends the read at once, reported, without a status.
  AttachImage(legacy(3));
  // The fault strikes once, on the first location. Nothing has been read by then, and the calendar
  // stays ITEM_NEW, which tells a broken read from an empty calendar.
  SetFault("LegacyCalendarService.ReadEntry", kFail, 6001, 1);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{"AdapterError(6001,200)"});
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Calendar().GetStatus(), ITEM_NEW);
  // Error 0 also ends the scan quietly.
  SetFault("LegacyCalendarService.ReadEntry", kFail, 0, 1);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
  // The HRESULT is the same E_FAIL as in the case above. The adapter's error number makes the
  // difference: 0 counts as the end of the list, so the calendar gets its ITEM_READ.
  EXPECT_EQ(Calendar().GetStatus(), ITEM_READ);

  // A phone that says its calendar cannot be read is neither counted nor read.
  AttachImage(legacy(3, false));
  reads = CallCount("LegacyCalendarService.ReadEntry");
  ASSERT_EQ(Read(), S_OK);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(CallCount("LegacyCalendarService.ReadEntry"), reads);
  // The total is 0 because a calendar that cannot be read adds no unit to the progress.
  EXPECT_EQ(Taken("ProgressResp").front(), "ProgressResp(0,0,-1)");
  // A failed capability query is not the same as the answer "not readable": it is reported for the
  // calendar item.
  SetFault("Capabilities.QueryCapability", kFail, 6002, 1);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{"AdapterError(6002,200)"});
}

TEST_F(CalendarTest, TheServiceReadSkipsUnselectedKindsAndNegativeLocationsButCountsAll) {
  AttachImage(Image("RM-2040", "calendar", R"({"entries": [
      {"location": -3, "type": 1, "fields": {"Subject": "hidden"}},
      {"location": 1, "type": 1, "fields": {"Subject": "a"}}, {"location": 2, "type": 1, "fields": {"Subject": "b"}},
      {"location": 3, "type": 2}, {"location": 4, "type": 512}]})"));
  Select({TSL_ENG_ITEM_CALENDAR_MEETING});
  // Both counts are taken before the read, because counting the entries and reading them each make
  // calls of their own.
  const LONG items = CallCount("CalendarService.GetItem"), lists = CallCount("CalendarService.GetLocations");
  ASSERT_EQ(Read(), S_OK);
  const std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].second.at(PIT_CLDR2_MEETING_SUBJECT), "a");
  EXPECT_EQ(entries[1].second.at(PIT_CLDR2_MEETING_SUBJECT), "b");
  // Two fetches for five entries: the meeting at location -3, the call and the reminder are passed
  // over without being fetched.
  EXPECT_EQ(CallCount("CalendarService.GetItem") - items, 2);
  EXPECT_EQ(CallCount("CalendarService.GetLocations") - lists, 5 + 1);  // counting asks all five kinds
  // The total is known before the selection is applied to the entries: three meetings, with the
  // one at -3 among them, one call and one reminder make 5.
  EXPECT_EQ(Taken("ProgressResp").front(), "ProgressResp(5,0,-1)");
}

// ---- conversions ----

TEST(CalendarConversions, MinutesAlarmsAndRecurrence) {
  // Noon on a fixed day. One day is 1.0 in such a date and has 1440 minutes, so 30.0 / 1440 is
  // half an hour.
  const double d = COleDateTime(2002, 5, 10, 12, 0, 0);
  struct Minutes {
    double start, alarm;
    int minutes;
  } minutes[] = {
      {d, d - 1.0 / 1440, 1},
      {d, d - 30.0 / 1440, 30},
      {d, d + 30.0 / 1440, -29},  // later than the start: negative, rounded up then toward zero
      {d, -2958465.0, INT_MAX},   // far apart: the int's range, not an overflow
      {0.0, d * 2000, INT_MIN},
  };
  // The fourth row spans nearly three million days, or about 4.3 billion minutes, and the fifth is
  // far longer in the other direction. Both exceed an int, so the result stops at INT_MAX and
  // INT_MIN.
  for (const Minutes& m : minutes) EXPECT_EQ(CCalendarItem::MinutesBefore(m.start, m.alarm), m.minutes) << m.alarm;
  EXPECT_DOUBLE_EQ(CCalendarItem::AlarmDateFromMinutes(d, 30), d - 30.0 / 1440);
  // Negative minutes lie after the start: -60 gives a time one hour later, which is 1.0 / 24 of a
  // day.
  EXPECT_DOUBLE_EQ(CCalendarItem::AlarmDateFromMinutes(d, -60), d + 1.0 / 24);

  // The pairs are checked in both directions, so an entry keeps its recurrence when it goes to the
  // other generation and back.
  const std::pair<int, int> codes[] = {{1, 24}, {2, 168}, {3, 336}, {4, 65535}};
  for (const auto& [code, hours] : codes) {
    EXPECT_EQ(CCalendarItem::RecurrenceHoursFromCode(code), hours);
    EXPECT_EQ(CCalendarItem::RecurrenceCodeFromHours(hours), code);
  }
  // A number without a partner becomes 0 in both directions and is not moved to the nearest one:
  // 100 hours lies between 24 and 168 but gives no code.
  for (int other : {0, 5, -1, 100}) {
    EXPECT_EQ(CCalendarItem::RecurrenceHoursFromCode(other), 0) << other;
    EXPECT_EQ(CCalendarItem::RecurrenceCodeFromHours(other), 0) << other;
  }
}

TEST(CalendarConversions, AYearIsReplacedWithoutLosingTheDay) {
  // The leap-day rows cover a year that has the day and two that do not. 1900 divides by 4 and by
  // 100 but not by 400, so it has no 29 February and the day moves back to the 28th.
  struct Case {
    const char* date;
    int year;
    const char* result;
  } cases[] = {
      {"1970-03-01T08:15:00", 2003, "2003-03-01T08:15:00"},
      {"1996-02-29T00:00:00", 2003, "2003-02-28T00:00:00"},  // a leap day in a year without one
      {"1996-02-29T00:00:00", 2004, "2004-02-29T00:00:00"},
      {"2024-02-29T00:00:00", 1900, "1900-02-28T00:00:00"},
      {"2024-07-14T00:00:00", 50, "2024-07-14T00:00:00"},  // a year that cannot be used keeps the date
      {"2024-07-14T00:00:00", 0, "2024-07-14T00:00:00"},
      {"2024-07-14T00:00:00", 10000, "2024-07-14T00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateText(CCalendarItem::WithYear(Date(c.date), c.year)), c.result) << c.date;
  // This number lies before the year 100, where such dates begin, so no day or month can be taken
  // from it. The date must come back unchanged rather than turn into an arbitrary day.
  EXPECT_EQ(CCalendarItem::WithYear(-700000.0, 2003), -700000.0);  // no calendar fields at all
}

TEST(CalendarConversions, TypeCodesAndPits) {
  // Two codes lead to one PIT: 0 to 3 and 4 to 7 name the same four kinds in the same order, so 1
  // and 5 are both a call. Numbers outside this range give -1.
  const std::pair<LONG, int> indexed[] = {{0, 410}, {4, 410}, {1, 420}, {5, 420}, {2, 430},
                                          {6, 430}, {3, 440}, {7, 440}, {8, -1},  {-1, -1}};
  for (const auto& [code, pit] : indexed) EXPECT_EQ(CCalendar::PitFromIndexedType(code), pit) << code;
  // The codes are powers of two but are compared as whole numbers: 3, which is 1 and 2 together,
  // is no kind and gives -1.
  const std::pair<LONG, int> service[] = {{1, 1420}, {2, 1440}, {8, 1450}, {4, 1430}, {512, 1460}, {3, -1}};
  for (const auto& [code, pit] : service) EXPECT_EQ(CCalendar::PitFromServiceType(code), pit) << code;
  // The PITs of both generations lead to the service's code, which allows old entries to be
  // written there. 1460 has no partner because the first generation has no reminder, and 400 is no
  // kind of entry.
  const std::pair<int, LONG> back[] = {{410, 1}, {1420, 1}, {420, 2}, {1440, 2}, {430, 8}, {1450, 8},
                                       {440, 4}, {1430, 4}, {1460, 512}, {400, -1}};
  for (const auto& [pit, code] : back) EXPECT_EQ(CCalendar::ServiceTypeFromPit(pit), code) << pit;
}

// Needed because a leap-day birthday is moved to the current year, so the expected date depends on
// the year in which the test runs.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

TEST_F(CalendarTest, EntriesOfTheOtherGenerationAreConvertedAsTheyAreWritten) {
  // An old birthday arrives in the service with its date in the current year and its own year in a
  // separate field. 1970-03-01 becomes 1 March of this year with Year 1970.
  const int year = COleDateTime::GetCurrentTime().GetYear();
  const std::string thisYear = std::to_string(year);
  struct Case {
    const char* what;
    const char* productCode;
    const char* section;
    // The PIT of the entry placed in memory. It may belong to the other generation than the
    // calendar it is written to, and this makes the write convert it.
    int pit;
    // What the old entry holds. Values left out are part of the case: a meeting without 413 has no
    // alarm and must arrive with AlarmTime -1 and AlarmType 0.
    std::vector<std::pair<int, Value>> values;
    int type;
    // Fields that the engine writes but that are not listed here are not compared.
    Json fields;  // the fields that matter
  };
  // Into the service an alarm date becomes minutes before the entry: 11:30 for a meeting at 12:00
  // gives 30. Into the indexed calendar minutes become a date, so 10 minutes before 18:00 gives
  // 17:50, and an alarm after the start is moved to the start. A second-generation birthday gets
  // back its own year, but its alarm stays with the date it was measured from: 2003-03-01 with
  // Year 1970 and 60 minutes gives 1970-03-01 and an alarm at 2003-02-28T23:00:00.
  const Case cases[] = {
      {"meeting into the calendar service", "RM-2040", "calendar", PIT_CLDR_MEETING,
       {{412, Date("2002-05-10T12:00:00")}, {413, Date("2002-05-10T11:30:00")}, {411, u"Dentist"}}, 1,
       {{"EndTime", "2002-05-10T12:00:00"}, {"StartTime", "2002-05-10T12:00:00"}, {"Subject", "Dentist"},
        {"Location", ""}, {"AlarmTime", 30}, {"AlarmType", 2}, {"Recurrence", 0}, {"Secrecy", 0}, {"Priority", 32}}},
      {"meeting recurrence code into hours", "RM-2040", "calendar", PIT_CLDR_MEETING,
       {{412, Date("2002-05-10T12:00:00")}, {414, LONG{3}}}, 1,
       {{"Recurrence", 336}, {"AlarmTime", -1}, {"AlarmType", 0}}},
      {"call into the calendar service", "RM-2040", "calendar", PIT_CLDR_CALLTO,
       {{421, u"Olavi"}, {422, Date("2002-05-11T18:00:00")}, {423, u"+1"}, {424, Date("2002-05-11T17:45:00")},
        {425, LONG{1}}},
       2,
       {{"Name", "Olavi"}, {"CallDate", "2002-05-11T18:00:00"}, {"Number", "+1"}, {"AlarmTime", 15},
        {"AlarmType", 2}, {"Recurrence", 24}, {"Priority", 32}}},
      {"memo into the calendar service", "RM-2040", "calendar", PIT_CLDR_MESSAGE,
       {{431, u"Bills"}, {432, Date("2002-05-12T10:00:00")}, {434, Date("2002-05-12T09:00:00")}}, 8,
       {{"Message", "Bills"}, {"StartDate", "2002-05-12T10:00:00"}, {"EndDate", "2002-05-12T10:00:00"},
        {"AlarmTime", 60}, {"AlarmType", 2}, {"Priority", 32}}},
      {"birthday without alarm into the calendar service", "RM-2040", "calendar", PIT_CLDR_BIRTHDAY,
       {{441, u"Pirjo"}, {442, Date("1970-03-01T00:00:00")}, {443, 0.0}, {444, SHORT{VARIANT_FALSE}}}, 4,
       {{"Birthday", thisYear + "-03-01T00:00:00"}, {"Year", 1970}, {"AlarmTime", -1}, {"AlarmType", 0},
        {"Name", "Pirjo"}, {"Secrecy", 0}, {"Priority", 32}}},
      {"birthday with sound into the calendar service", "RM-2040", "calendar", PIT_CLDR_BIRTHDAY,
       {{442, Date("1970-03-01T00:00:00")}, {443, 0.0}, {444, SHORT{VARIANT_TRUE}}}, 4,
       {{"AlarmType", 2}, {"Year", 1970}}},
      {"leap-day birthday into the calendar service", "RM-2040", "calendar", PIT_CLDR_BIRTHDAY,
       {{442, Date("1964-02-29T00:00:00")}}, 4,
       {{"Birthday", thisYear + (IsLeap(year) ? "-02-29T00:00:00" : "-02-28T00:00:00")}, {"Year", 1964}}},
      // The alarm is measured from the entry's own date, not from this year's birthday.
      {"legacy leap-day birthday with an alarm but no sound flag", "RM-2040", "calendar", PIT_CLDR_BIRTHDAY,
       {{442, Date("1964-02-29T00:00:00")}, {443, Date("1964-02-28T20:00:00")}}, 4,
       {{"AlarmType", 1}, {"AlarmTime", 240}, {"Year", 1964}}},
      {"meeting with an alarm after its start into the indexed calendar", "RM-2012", "indexedCalendar",
       PIT_CLDR2_MEETING, {{1422, Date("2002-05-10T12:00:00")}, {1424, LONG{-30}}, {1423, u"Late"}}, 4,
       {{"Date", "2002-05-10T12:00:00"}, {"AlarmDate", "2002-05-10T12:00:00"}, {"Text", "Late"}}},
      {"meeting whose alarm type says none", "RM-2012", "indexedCalendar", PIT_CLDR2_MEETING,
       {{1422, Date("2002-05-10T12:00:00")}, {1424, LONG{30}}, {1425, LONG{168}}, {1426, LONG{0}}}, 4,
       {{"AlarmDate", 0.0}, {"Recurrence", 2}}},
      {"meeting recurrence hours without a code", "RM-2012", "indexedCalendar", PIT_CLDR2_MEETING,
       {{1425, LONG{100}}}, 4, {{"Recurrence", 0}}},
      {"call into the indexed calendar", "RM-2012", "indexedCalendar", PIT_CLDR2_CALLTO,
       {{1441, Date("2002-05-11T18:00:00")}, {1442, u"+2"}, {1443, u"Bo"}, {1445, LONG{10}}, {1448, LONG{336}}}, 5,
       {{"Date", "2002-05-11T18:00:00"}, {"Number", "+2"}, {"Name", "Bo"}, {"AlarmDate", "2002-05-11T17:50:00"},
        {"Recurrence", 3}}},
      {"memo into the indexed calendar", "RM-2012", "indexedCalendar", PIT_CLDR2_MEMO,
       {{1452, Date("2002-05-12T10:00:00")}, {1453, u"Rent"}, {1454, LONG{65535}}, {1456, LONG{5}}}, 6,
       {{"Date", "2002-05-12T10:00:00"}, {"Text", "Rent"}, {"Recurrence", 4}}},
      {"birthday into the indexed calendar", "RM-2012", "indexedCalendar", PIT_CLDR2_BIRTHDAY,
       {{1431, Date("2003-03-01T00:00:00")}, {1432, LONG{60}}, {1433, u"B"}, {1435, LONG{1970}}}, 7,
       {{"Date", "1970-03-01T00:00:00"}, {"AlarmDate", "2003-02-28T23:00:00"}, {"Name", "B"}, {"Audio", true}}},
      {"leap-day birthday into a year without one", "RM-2012", "indexedCalendar", PIT_CLDR2_BIRTHDAY,
       {{1431, Date("2024-02-29T00:00:00")}, {1432, LONG{-1}}, {1434, LONG{1}}, {1435, LONG{1995}}}, 7,
       {{"Date", "1995-02-28T00:00:00"}, {"AlarmDate", 0.0}, {"Audio", false}}},
      {"birthday whose year cannot be used", "RM-2012", "indexedCalendar", PIT_CLDR2_BIRTHDAY,
       {{1431, Date("2024-07-14T00:00:00")}, {1435, LONG{50}}}, 7, {{"Date", "2024-07-14T00:00:00"}}},
      {"meeting into the indexed calendar with an alarm after it", "RM-2012", "indexedCalendar", PIT_CLDR_MEETING,
       {{412, Date("2002-05-10T12:00:00")}, {413, Date("2002-05-10T13:00:00")}, {411, u"Old"}}, 4,
       {{"Date", "2002-05-10T12:00:00"}, {"AlarmDate", "2002-05-10T12:00:00"}, {"Text", "Old"}}},
      {"first-generation birthday with an alarm into the indexed calendar", "RM-2012", "indexedCalendar",
       PIT_CLDR_BIRTHDAY, {{442, Date("1970-03-01T00:00:00")}, {443, Date("1970-02-28T20:00:00")}}, 7,
       {{"Audio", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The calendar starts empty, so the one entry saved later is the converted one.
    AttachImage(Image(c.productCode, c.section, R"({"entries": []})"));
    NewMemory({{c.pit, c.values}});
    Select({TSL_ENG_ITEM_CALENDAR});
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
    const Json written = Saved(c.section);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["type"], c.type);
    for (const auto& [field, value] : c.fields.items()) {
      // A date given as a number, such as 0.0 for "no alarm", is turned into text like the saved
      // value. Whole numbers such as AlarmTime are no floats and are compared as they are.
      const Json expected = value.is_number_float() ? Json(DateText(value.get<double>())) : value;
      EXPECT_EQ(Normal(written[0]["fields"][field]), expected) << field;
    }
  }
}

// ---- failures ----

TEST_F(CalendarTest, AnEntryOfNoKnownKindIsSkippedAndReportedOnce) {
  // The unknown types 9 and 12 stand on either side of a known meeting, so the read has to go on
  // after the first and still reach the second.
  AttachImage(Image("RM-2012", "indexedCalendar", R"({"entries": [
      {"type": 9}, {"type": 4, "fields": {"Text": "kept"}}, {"type": 12}]})"));
  Select({TSL_ENG_ITEM_CALENDAR});
  // One event is expected for two unknown entries, because the report is made once for each task
  // and not for each entry.
  const std::vector<std::string> once{Error("ComError", TSL_E_NOT_ENGINE_ITEM, TSL_ENG_ITEM_CALENDAR)};
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("ComError"), once);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].second.at(PIT_CLDR_MEETING_MESSAGE), "kept");
  // Skipping entries does not make the read a failed one: the calendar still gets ITEM_READ.
  EXPECT_EQ(Calendar().GetStatus(), ITEM_READ);
  // An erase leaves them as they are.
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Taken("ComError"), once);
  const Json left = Saved("indexedCalendar");
  // The meeting is gone and the two unknown entries remain in their order. The engine does not
  // delete what it could not have read into memory.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]["type"], 9);
  EXPECT_EQ(left[1]["type"], 12);
}

TEST_F(CalendarTest, AReminderHasNoPlaceOnTheIndexedCalendarAndSaysSo) {
  AttachImage(Image("RM-2012", "indexedCalendar", R"({"entries": []})"));
  // The meeting stands between two reminders, so a write that stopped at the first entry without a
  // place would lose it.
  NewMemory({{PIT_CLDR2_REMINDER, {{1462, u"one"}}},
             {PIT_CLDR2_MEETING, {{1423, u"kept"}}},
             {PIT_CLDR2_REMINDER, {{1462, u"two"}}}});
  Select({TSL_ENG_ITEM_CALENDAR});
  ASSERT_EQ(Write(), S_OK);
  // The empty kind matches each event. Both checks below need the same list, which a second call
  // would no longer find.
  const std::vector<std::string> events = Taken("");
  EXPECT_EQ(std::count(events.begin(), events.end(),
                       Error("ComError", TSL_E_NOT_ENGINE_ITEM, TSL_ENG_ITEM_CALENDAR_REMINDER)),
            1);
  // Every entry has its unit, the skipped reminders too (the erase found nothing to erase).
  EXPECT_NE(std::find(events.begin(), events.end(), "ProgressResp(4,3,255)"), events.end())
      << ::testing::PrintToString(events);
  const Json written = Saved("indexedCalendar");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0]["type"], 4);
}

TEST_F(CalendarTest, FailuresOfTheCalendarServiceAreHeardAndTheRestGoesOn) {
  const std::string demo = [] {
    std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/demo.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const std::string fail = Error("ComError", kFail, TSL_ENG_ITEM_CALENDAR);
  struct Case {
    const char* operation;
    // How many calls in a row fail before the operation works again.
    LONG times;
    std::initializer_list<int> selected;
    // The item in the event shows the level of the failure. A lost entry is reported for the
    // calendar, a lost field for the kind of entry it belongs to.
    std::vector<std::string> errors;
    // The demo holds ten entries. A failed GetItem or GetData costs one of them and leaves 9; a
    // failed GetSubject costs only the field, so 10 remain.
    std::size_t entries;
  } reads[] = {
      // The count takes the first failure without a word; the read reports the second and goes on.
      {"CalendarService.GetLocations", 2, {TSL_ENG_ITEM_CALENDAR_MEETING, TSL_ENG_ITEM_CALENDAR_CALLTO}, {fail}, 2},
      {"CalendarService.GetItem", 1, {TSL_ENG_ITEM_CALENDAR}, {fail}, 9},
      {"CalendarItem.GetData", 1, {TSL_ENG_ITEM_CALENDAR}, {fail}, 9},
      {"MeetingData.GetSubject", 1, {TSL_ENG_ITEM_CALENDAR}, {Error("ComError", kFail, TSL_ENG_ITEM_CALENDAR_MEETING)}, 10},
  };
  AttachImage(demo);
  for (const Case& c : reads) {
    SCOPED_TRACE(c.operation);
    engine->Select(0, false);
    for (int item : c.selected) engine->Select(item, true);
    // Set just before the read, so that the first matching call of this read takes the first
    // failure.
    SetFault(c.operation, kFail, 6100, c.times);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Taken("ComError"), c.errors);
    EXPECT_EQ(Entries().size(), c.entries);
    // Removes failures that the read did not use up, so that they do not reach the next case.
    control->ClearFaults();
  }

  // An erase that cannot clear a kind says so: the write after it would double those entries.
  Select({TSL_ENG_ITEM_CALENDAR});
  // Fills memory with all ten entries after the faulty reads. The writes below do not change that
  // memory, so each of them starts from the same ten.
  ASSERT_EQ(Read(), S_OK);
  SetFault("CalendarService.DeleteAll", kFail, 6101, 1);
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Taken("ComError"), std::vector<std::string>{fail});
  EXPECT_EQ(Saved("calendar").size(), 2u);  // the meetings stayed

  struct WriteCase {
    const char* operation;
    std::vector<std::string> errors;
    // The number of entries on the phone afterwards. A write clears the phone first and then
    // stores the ten of memory, so one entry that cannot be added leaves 9, while a lost field
    // still leaves 10.
    std::size_t stored;
  } writes[] = {
      {"CalendarService.AddItem", {fail}, 9},
      {"CalendarItem.SetType", {fail}, 9},
      {"MeetingData.SetSubject", {Error("ComError", kFail, TSL_ENG_ITEM_CALENDAR_MEETING)}, 10},
      {"CalendarItem.GetData", {Error("ComError", kFail, TSL_ENG_ITEM_CALENDAR_MEETING)}, 10},
      // The two old meetings stay, and the two of memory are not added beside them.
      {"CalendarService.DeleteAll", {fail}, 10},
  };
  // The cases run on the same phone, each on what the one before left there. The last one relies
  // on this: its old meetings are those stored by the case before it.
  for (const WriteCase& c : writes) {
    SCOPED_TRACE(c.operation);
    SetFault(c.operation, kFail, 6102, 1);
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("ComError"), c.errors);
    EXPECT_EQ(Saved("calendar").size(), c.stored);
    control->ClearFaults();
  }
}

TEST_F(CalendarTest, FailuresOfTheIndexedCalendarAreHeardAndTheRestGoesOn) {
  AttachFile("indexed.json");
  Select({TSL_ENG_ITEM_CALENDAR});
  struct Case {
    const char* operation;
    std::vector<std::string> errors;
    std::size_t entries;
    // ITEM_NEW marks a read that was given up, ITEM_READ one that went through in spite of a
    // reported failure.
    int status;
  } reads[] = {
      {"IndexedCalendarService.GetLocations", {"AdapterError(6200,200)"}, 0, ITEM_NEW},
      {"IndexedCalendarService.ReadEntry", {"AdapterError(6200,200)"}, 0, ITEM_NEW},
      {"IndexedCalendarService.GetCount", {"AdapterError(6200,200)"}, 9, ITEM_READ},
      {"IndexedMeetingData.GetText", {"AdapterError(7935,240)"}, 9, ITEM_READ},
  };
  // Unlike the calendar service, this path gives up the read when the list or an entry fails,
  // leaving no entries. A failed count costs only the count, and a failed text only the text, so
  // all nine entries arrive. The failed text is reported as 7935 and not with the fault's own
  // 6200.
  for (const Case& c : reads) {
    SCOPED_TRACE(c.operation);
    SetFault(c.operation, kFail, 6200, 1);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), c.errors);
    EXPECT_EQ(Entries().size(), c.entries);
    EXPECT_EQ(Calendar().GetStatus(), c.status);
    control->ClearFaults();
  }
  // The last case above left a meeting without its text in memory, so the calendar is read again
  // before it is written.
  ASSERT_EQ(Read(), S_OK);
  struct WriteCase {
    const char* operation;
    std::vector<std::string> errors;
    // Nine entries are in memory. One that cannot be created or written leaves 8, an old one that
    // cannot be deleted stays beside the nine and makes 10, and a text that cannot be set still
    // leaves 9.
    std::size_t stored;
  } writes[] = {
      {"IndexedCalendarService.CreateEntry", {"AdapterError(6201,200)"}, 8},
      {"IndexedCalendarService.WriteEntry", {"AdapterError(6201,200)"}, 8},
      {"IndexedCalendarService.DeleteEntry", {"AdapterError(6201,200)"}, 10},  // one old entry stayed
      {"IndexedMeetingData.SetText", {"AdapterError(6201,240)"}, 9},
  };
  for (const WriteCase& c : writes) {
    SCOPED_TRACE(c.operation);
    // A single failure, so the entries after the one it hits show that the write goes on.
    SetFault(c.operation, kFail, 6201, 1);
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), c.errors);
    EXPECT_EQ(Saved("indexedCalendar").size(), c.stored);
    control->ClearFaults();
  }
}

// ---- whole backups ----

TEST_F(CalendarTest, ABackupRoundTripsPhoneToFileToPhoneOnTheWritablePaths) {
  const std::string file = (enginetest::SimDir() / "calendar.csv").string();
  // The legacy phone is not in the list because the engine cannot write its calendar; a backup of
  // it is tested on a current phone below.
  for (const char* image : {"demo.json", "indexed.json"}) {
    SCOPED_TRACE(image);
    AttachFile(image);
    Select({TSL_ENG_ITEM_CALENDAR});
    ASSERT_EQ(Read(), S_OK);
    const std::vector<Entry> before = Entries();
    // Guards the comparison at the end, which two empty lists would pass as well.
    ASSERT_GE(before.size(), 9u);
    engine->WriteFile(TSL_ENG_ITEM_CALENDAR, BSTR(Utf8ToUtf16(file)));
    ASSERT_EQ(Erase(), S_OK);
    // An empty phone proves that the entries read at the end were put there by the write.
    EXPECT_EQ(Saved(std::string(image) == "demo.json" ? "calendar" : "indexedCalendar"), Json::array());
    // Without this the old entries would still be in memory, and the write could succeed without
    // the file.
    engine->ReplaceMemory();
    engine->ReadFile(TSL_ENG_ITEM_CALENDAR, BSTR(Utf8ToUtf16(file)));
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
    EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
    ASSERT_EQ(Read(), S_OK);
    // A file holds the entries kind after kind, so they come back in that order.
    EXPECT_EQ(Sorted(Entries()), Sorted(before));
  }
}

TEST_F(CalendarTest, AFirstGenerationBackupArrivesOnACurrentPhoneAsSecondGenerationEntries) {
  const std::string file = (enginetest::SimDir() / "legacy-calendar.csv").string();
  AttachFile("legacy.json");
  Select({TSL_ENG_ITEM_CALENDAR});
  ASSERT_EQ(Read(), S_OK);
  // One meeting, one call, one memo and two birthdays, as the counts by kind below confirm.
  ASSERT_EQ(Entries().size(), 5u);
  engine->WriteFile(TSL_ENG_ITEM_CALENDAR, BSTR(Utf8ToUtf16(file)));

  // The current phone starts empty, so what is read from it later can only come from the old
  // phone's file.
  AttachImage(Image("RM-2040", "calendar", R"({"entries": []})"));
  // Drops the entries read from the legacy phone, so that the conversion starts from what the file
  // kept.
  engine->ReplaceMemory();
  engine->ReadFile(TSL_ENG_ITEM_CALENDAR, BSTR(Utf8ToUtf16(file)));
  Select({TSL_ENG_ITEM_CALENDAR});
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), std::vector<std::string>{});
  ASSERT_EQ(Read(), S_OK);
  // Grouped by kind so that the checks do not depend on how the phone orders the kinds. The sizes
  // are asserted before the groups are indexed.
  std::map<int, std::vector<Fields>> byKind;
  for (const auto& [pit, fields] : Entries()) byKind[pit].push_back(fields);
  ASSERT_EQ(byKind[PIT_CLDR2_MEETING].size(), 1u);
  ASSERT_EQ(byKind[PIT_CLDR2_CALLTO].size(), 1u);
  ASSERT_EQ(byKind[PIT_CLDR2_MEMO].size(), 1u);
  ASSERT_EQ(byKind[PIT_CLDR2_BIRTHDAY].size(), 2u);
  // The whole set of fields is compared, so an extra one fails too. The old meeting has a single
  // date, which serves as start and end, and its alarm date has become 30 minutes; fields unknown
  // to the first generation arrive as 0, 32 or empty text.
  EXPECT_EQ(byKind[PIT_CLDR2_MEETING][0], (Fields{{1421, "2002-05-10T12:00:00"}, {1422, "2002-05-10T12:00:00"},
                                                 {1423, "Dentist"}, {1424, "30"}, {1425, "0"}, {1426, "2"},
                                                 {1427, "0"}, {1428, "32"}, {1429, ""}}));
  // The call's alarm was not set: none arrives.
  EXPECT_EQ(byKind[PIT_CLDR2_CALLTO][0].at(1445), "-1");
  EXPECT_EQ(byKind[PIT_CLDR2_CALLTO][0].at(1444), "0");
  const std::string year = std::to_string(COleDateTime::GetCurrentTime().GetYear());
  // The birthday is moved to the current year, and its original 1970 is kept in the separate year
  // field checked next.
  EXPECT_EQ(byKind[PIT_CLDR2_BIRTHDAY][0].at(1431), year + "-03-01T00:00:00");
  EXPECT_EQ(byKind[PIT_CLDR2_BIRTHDAY][0].at(1435), "1970");
  EXPECT_EQ(byKind[PIT_CLDR2_BIRTHDAY][1].at(1435), "1964");
  EXPECT_EQ(byKind[PIT_CLDR2_BIRTHDAY][1].at(1432), "240");  // four hours before, as on the old phone
}

}  // namespace

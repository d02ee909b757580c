#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Fakes.h"
#include "items/CsvFile.h"
#include "items/Phone.h"
#include "items/PropertyPhoneItem.h"
#include "items/TextFile.h"
#include "items/phonebook/Contact.h"
#include "platform/exceptions.h"

namespace {

constexpr UINT kCreate = CTextFile::modeCreate | CTextFile::modeWrite;

// Reads in binary mode so that CR LF and the byte order mark reach the comparison unchanged. A
// file that can't be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

// A backup file of these lines (each ended by CR LF).
void WriteLines(const std::string& path, std::initializer_list<std::u16string_view> lines) {
  // The byte order mark of little-endian UTF-16; it goes in once, ahead of the first line.
  std::string bytes = "\xFF\xFE";
  for (auto line : lines) bytes += Le(line) + Le(u"\r\n");
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Walks down one PIT per step, so {100, 101} means child 101 of child 100; an empty path gives the
// start item. The casts are unchecked: the children must already exist and be object items, not
// values.
CObjectPhoneItem& Object(CObjectPhoneItem& from, std::initializer_list<int> path) {
  CObjectPhoneItem* item = &from;
  for (int pit : path) item = static_cast<CObjectPhoneItem*>(item->FindChild(pit));
  return *item;
}

// Adds a new child on each call, so calling it twice with one PIT gives two values. The PIT must
// belong to a value row, as the cast is unchecked. The status starts as ITEM_READ, which lets a
// test see whether a save has changed it to ITEM_WRITTEN.
CPropertyPhoneItem& AddValue(CObjectPhoneItem& record, int pit, const VARIANT& value) {
  auto* item = static_cast<CPropertyPhoneItem*>(record.AddChild(pit));
  item->SetVariant(value, ITEM_READ, S_OK, -1);
  return *item;
}

// Writes only what lies under rootPit, though the save starts at the phone. The file is closed
// here, before the caller reads its bytes back.
void Save(CPhone& phone, const std::string& path, int rootPit) {
  CTextFile file(path.c_str(), kCreate);
  CCsvFile csv(file, rootPit, nullptr);
  phone.SaveToCsv(csv);
  file.Close();
}

// What a collection does when it loads: find each record's line and let the record read it.
int LoadRecords(const std::string& path, CObjectPhoneItem& collection, std::initializer_list<int> recordPits,
                IFileLoadListener* listener = nullptr) {
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, collection.GetPit(), listener);
  // Searches find nothing until the root has been entered, and the root is the collection's own
  // PIT here, so this must come before the first search.
  csv.EnterObject(collection);
  collection.RemoveOptionalChildren();
  // The kinds are taken one after the other. A failed search ends the inner loop and the next kind
  // is searched from the top again, so the children end up grouped by the order of recordPits, not
  // by the order of the lines. The child is added only once its line is found, so no empty record
  // is left at the end.
  for (int pit : recordPits)
    while (csv.ReadObjectLine(pit)) csv.ReadProperties(static_cast<CObjectPhoneItem&>(*collection.AddChild(pit)));
  csv.LeaveObject(collection);
  return csv.GetObjectLinesRead();
}

// The child at this index must be a value that holds text; the cast is unchecked.
std::u16string Text(const CObjectPhoneItem& record, std::size_t index) {
  return static_cast<const CPropertyPhoneItem&>(*record.GetChild(index)).GetString().str();
}

const CObjectPhoneItem& Record(const CObjectPhoneItem& collection, std::size_t index) {
  return static_cast<const CObjectPhoneItem&>(*collection.GetChild(index));
}

// A line is the record's PIT, its name, then a PIT and a text for each value, parted by tabs.
// Comparing the whole file also shows that no line is written for the objects above the contact.
TEST(CsvSave, OnePhoneContactGivesExactlyItsLine) {
  ScratchDir dir;
  CPhone phone;
  auto& contact = static_cast<CObjectPhoneItem&>(*Object(phone, {100, 101}).AddChild(200));
  AddValue(contact, 202, VARIANT(u"Ann"));
  AddValue(contact, 208, VARIANT(u"12345"));
  Save(phone, dir.File("pb.csv"), 100);
  EXPECT_EQ(ReadBytes(dir.File("pb.csv")), "\xFF\xFE" + Le(u"200\tPIT_CONTACT\t202\tAnn\t208\t12345\r\n"));
  // Saving sets the status of the record as well as that of its values.
  EXPECT_EQ(contact.GetStatus(), ITEM_WRITTEN);
  EXPECT_EQ(contact.GetChild(0)->GetStatus(), ITEM_WRITTEN);
}

// A text is written up to its first NUL, breaks and tabs become two-character escapes, and other
// backslashes stay single. C:\dir therefore survives the round trip, because \d is not an escape.
// The texts with a NUL are built with an explicit length, as a plain literal would already end at
// the NUL.
TEST(CsvSave, EveryFormOfAStoredValueIsWrittenAsItsTextAndLoadsBack) {
  // Short one-byte texts, longer or wider ones and scalars are each kept in a form of their own.
  const struct {
    VARIANT value;
    std::u16string text;   // as written
    std::u16string loaded;  // the text it loads back as
  } cases[] = {
      {VARIANT(u"Ann"), u"Ann", u"Ann"},
      {VARIANT(BSTR(std::u16string(24, u'x'))), std::u16string(24, u'x'), std::u16string(24, u'x')},
      {VARIANT(BSTR(std::u16string(25, u'y'))), std::u16string(25, u'y'), std::u16string(25, u'y')},
      {VARIANT(u"tab\there\nline"), u"tab\\there\\nline", u"tab\there\nline"},
      {VARIANT(u"a longer note with\r\na break and C:\\dir"), u"a longer note with\\r\\na break and C:\\dir",
       u"a longer note with\r\na break and C:\\dir"},
      {VARIANT(u"\u00e5\u00e4\u00ff"), u"\u00e5\u00e4\u00ff", u"\u00e5\u00e4\u00ff"},
      {VARIANT(u"Stra\u00dfe \u20ac\t\U0001F600"), u"Stra\u00dfe \u20ac\\t\U0001F600", u"Stra\u00dfe \u20ac\t\U0001F600"},
      {VARIANT(BSTR(std::u16string(u"cut\0here", 8))), u"cut", u"cut"},
      {VARIANT(BSTR(std::u16string(u"\u20ac cut\0here", 10))), u"\u20ac cut", u"\u20ac cut"},
      {VARIANT(BSTR()), u"", u""},
      {VARIANT(LONG{-42}), u"-42", u"-42"},
      {VARIANT(true), u"TRUE", u"TRUE"},
      {VARIANT(false), u"FALSE", u"FALSE"},
      {VARIANT(2.5), u"2.500000", u"2.500000"},
  };
  ScratchDir dir;
  CPhone phone;
  auto& contact = static_cast<CObjectPhoneItem&>(*Object(phone, {100, 101}).AddChild(200));
  std::u16string line = u"200\tPIT_CONTACT";
  for (const auto& c : cases) {
    // The values share PIT 202 in one record and so one line. A tab or break left unescaped would
    // shift the fields after it and show up in the count as well as in the texts.
    AddValue(contact, 202, c.value);
    line += u"\t202\t" + c.text;
  }
  Save(phone, dir.File("pb.csv"), 100);
  EXPECT_EQ(ReadBytes(dir.File("pb.csv")), "\xFF\xFE" + Le(line + u"\r\n"));

  // The name row holds texts: what was written loads back as text.
  CPhone loaded;
  auto& contacts = Object(loaded, {100, 101});
  ASSERT_EQ(LoadRecords(dir.File("pb.csv"), contacts, {200}), 1);
  // The empty text counts too: it is written as a PIT followed by an empty field and comes back as
  // a child of its own.
  ASSERT_EQ(Record(contacts, 0).GetChildCount(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Text(Record(contacts, 0), i), cases[i].loaded) << i;
}

TEST(CsvSave, LinesFollowTheTreeAndOnlyTheRootSubtreeIsWritten) {
  ScratchDir dir;
  CPhone phone;
  // Fills a child that already exists, where AddValue would add another one. The identity values
  // and the folder's 1011 and 1012 are there without being added.
  auto set = [](CObjectPhoneItem& item, int pit, const char16_t* text) {
    static_cast<CPropertyPhoneItem*>(item.FindChild(pit))->SetString(text, ITEM_READ, S_OK, -1);
  };
  set(phone, PIT_PHONE_IMEI, u"350000000000001");
  set(phone, PIT_PHONE_PRODUCT, u"RM-1");
  auto& messages = Object(phone, {1000});
  auto& folder = static_cast<CObjectPhoneItem&>(*messages.AddChild(1006));
  set(folder, 1011, u"7");
  set(folder, 1012, u"Work");
  // Added before the 200 record, so its line must come first: lines follow the order of the
  // children, not of the PITs.
  auto& sim = static_cast<CObjectPhoneItem&>(*Object(phone, {100, 101}).AddChild(225));
  AddValue(sim, 202, VARIANT(u"Sim"));
  Object(phone, {100, 101}).AddChild(200);  // a record without values still has its line
  Save(phone, dir.File("msg.csv"), 1000);
  EXPECT_EQ(ReadBytes(dir.File("msg.csv")), "\xFF\xFE" + Le(u"1006\tPIT_FOLDER_OWNFOLDER\t1011\t7\t1012\tWork\r\n"));
  // The save of one part leaves the other parts' items as they were: their subtrees are not walked.
  EXPECT_EQ(sim.GetChild(0)->GetStatus(), ITEM_READ);
  Save(phone, dir.File("pb.csv"), 100);
  EXPECT_EQ(ReadBytes(dir.File("pb.csv")),
            "\xFF\xFE" + Le(u"225\tPIT_CONTACT_SIM\t202\tSim\r\n200\tPIT_CONTACT\r\n"));
  // No backup root lies above the identity, so it is never written.
  for (int root : {100, 401, 600, 700, 800, 900, 1000}) {
    Save(phone, dir.File("any.csv"), root);
    EXPECT_EQ(ReadBytes(dir.File("any.csv")).find(Le(u"350000000000001")), std::string::npos);
  }
  const auto* value = static_cast<const CPropertyPhoneItem*>(folder.GetChild(0));
  EXPECT_EQ(value->GetStatus(), ITEM_WRITTEN);
}

// An array is written as its element count followed by the elements, so bytes 0, 127, 255 give
// "3,0,127,255" and an array type with no array gives "0". Dates stop at the minute: 14:30:45 is
// written as T14:30. The date in year 3001 gets the text of DATE zero, 1899-12-30T00:00. An empty
// VARIANT and a SHORT both give an empty text.
TEST(CsvValueText, EachTypeIsWrittenAsItsText) {
  auto bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
  auto shorts = SafeArrayCreateVector(VT_I2, 0, 2);
  for (LONG i = 0; i < 3; ++i) {
    const BYTE b[] = {0, 127, 255};
    SafeArrayPutElement(bytes.get(), &i, &b[i]);
  }
  for (LONG i = 0; i < 2; ++i) {
    const SHORT s[] = {-1, 300};
    SafeArrayPutElement(shorts.get(), &i, &s[i]);
  }
  DATE may12 = 0, year3001 = 0;
  ASSERT_TRUE(tsl::platform::PartsToDate(2003, 5, 12, 14, 30, 45, may12));
  ASSERT_TRUE(tsl::platform::PartsToDate(3001, 1, 1, 0, 0, 0, year3001));
  struct Case {
    VARIANT value;
    std::u16string text;
  };
  Case cases[] = {
      {VARIANT(LONG{-42}), u"-42"},
      {VARIANT(100.5), u"100.500000"},
      {VARIANT::FromDate(may12), u"2003-05-12T14:30"},
      {VARIANT::FromDate(year3001), u"1899-12-30T00:00"},
      {VARIANT(u"line\r\nbreak\ttab C:\\new"), u"line\\r\\nbreak\\ttab C:\\new"},
      {VARIANT(u""), u""},
      {VARIANT(BSTR(std::u16string(u"cut\0here", 8))), u"cut"},
      {VARIANT(true), u"TRUE"},
      {VARIANT(false), u"FALSE"},
      {VARIANT(std::move(bytes)), u"3,0,127,255"},
      {VARIANT(SafeArrayCreateVector(VT_UI1, 0, 0)), u"0"},
      {VARIANT(std::move(shorts)), u"2,-1,300"},
      {VARIANT::Typed(VT_ARRAY | VT_UI1), u"0"},
      {VARIANT(), u""},
      {VARIANT(SHORT{5}), u""},
  };
  // The message uses the UTF-16LE bytes because a char stream can't print a std::u16string.
  for (const Case& c : cases) EXPECT_EQ(CCsvFile::FormatValue(c.value), c.text) << Le(c.text);
}

// Parsing a single value is lenient: a number ends at the first character that doesn't fit ("5-3"
// gives 5), text without a number gives 0, and 99999999999 is held at 2147483647. Array elements
// wrap to their width instead: 256 and -1 become the bytes 0 and 255, and 70000 becomes 70000 -
// 65536 = 4464. Elements beyond the count are dropped, so "1,5,6" gives "1,5". Loading a record is
// stricter, as FormatErrorsAreCode13WithThePath shows.
TEST(CsvValueText, EachTypeIsReadFromItsText) {
  ScratchDir dir;
  // ParseValue is called on an object, unlike FormatValue, so a CCsvFile on an open file is needed
  // even though no line is read or written.
  CTextFile file((dir.File("x.csv")).c_str(), kCreate);
  CCsvFile csv(file, 100, nullptr);
  DATE may12 = 0;
  ASSERT_TRUE(tsl::platform::PartsToDate(2003, 5, 12, 14, 30, 0, may12));
  struct Case {
    std::u16string text;
    VARTYPE vt;
    std::u16string backAgain;  // the read value written again
  } cases[] = {
      {u"42", VT_I4, u"42"},
      {u"-7", VT_I4, u"-7"},
      {u"", VT_I4, u"0"},
      {u"-", VT_I4, u"0"},
      {u"5-3", VT_I4, u"5"},
      {u"99999999999", VT_I4, u"2147483647"},
      {u"2.5abc", VT_R8, u"2.500000"},
      {u"abc", VT_R8, u"0.000000"},
      {u"-1e3", VT_R8, u"-1000.000000"},
      {u"2003-05-12T14:30", VT_DATE, u"2003-05-12T14:30"},
      {u"5/12/2003 2:30 PM", VT_DATE, u"2003-05-12T14:30"},
      {u"TRUE", VT_BOOL, u"TRUE"},
      {u"true", VT_BOOL, u"TRUE"},
      {u"1", VT_BOOL, u"FALSE"},
      {u"", VT_BOOL, u"FALSE"},
      {u"a\\nb\\tc\\rd", VT_BSTR, u"a\\nb\\tc\\rd"},
      {u"", VT_BSTR, u""},
      {u"1,5,6", VT_ARRAY | VT_UI1, u"1,5"},
      {u"3,256,-1,7", VT_ARRAY | VT_UI1, u"3,0,255,7"},
      {u"0", VT_ARRAY | VT_UI1, u"0"},
      {u"2,-2,70000", VT_ARRAY | VT_I2, u"2,-2,4464"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Le(c.text));
    const VARIANT value = csv.ParseValue(c.text, c.vt);
    // The result has the requested type even when the text is empty or unusable.
    EXPECT_EQ(value.vt, c.vt);
    EXPECT_EQ(CCsvFile::FormatValue(value), c.backAgain);
  }
  // Seconds are not in the text, so the reference date above is built with 0 seconds.
  EXPECT_EQ(csv.ParseValue(u"2003-05-12T14:30", VT_DATE).date, may12);
  EXPECT_EQ(csv.ParseValue(u"a\\nb\\tc\\rd", VT_BSTR).bstrVal.str(), u"a\nb\tc\rd");
  file.Close();
}

// Escaping leaves a backslash as it is, so unescaping can't tell a stored \n from a break:
// C:\new\temp becomes C:, a line feed, ew, a tab, emp. The scan goes left to right and keeps a
// backslash that starts no escape; in x\\ny the first one stays and the second joins the n. A
// backslash at the end stays as well.
TEST(CsvValueText, EscapesAreUndoneInTheirOrder) {
  EXPECT_EQ(CCsvFile::EscapeText(u"a\nb\rc\td\\e"), u"a\\nb\\rc\\td\\e");
  EXPECT_EQ(CCsvFile::UnescapeText(u"C:\\new\\temp"), u"C:\new\temp");
  EXPECT_EQ(CCsvFile::UnescapeText(u"x\\\\ny"), u"x\\\ny");
  EXPECT_EQ(CCsvFile::UnescapeText(u"\\"), u"\\");
  EXPECT_EQ(CCsvFile::UnescapeText(u"a\\\\\\tb\\r\\n\\n\\q end\\"), u"a\\\\\tb\r\n\n\\q end\\");
}

TEST(CsvLoad, EscapedTextComesBackWithItsBreaks) {
  ScratchDir dir;
  CPhone phone;
  auto& contacts = Object(phone, {100, 101});
  auto& contact = static_cast<CObjectPhoneItem&>(*contacts.AddChild(200));
  AddValue(contact, 202, VARIANT(u"two\nlines\tand tab"));
  AddValue(contact, 204, VARIANT(u"folder C:\\new"));
  Save(phone, dir.File("pb.csv"), 100);
  // On disk the backslash of C:\new is still single; the \n in it turns into a line feed only on
  // loading.
  EXPECT_NE(ReadBytes(dir.File("pb.csv")).find(Le(u"two\\nlines\\tand tab\t204\tfolder C:\\new\r\n")),
            std::string::npos);

  CPhone loaded;
  auto& again = Object(loaded, {100, 101});
  ASSERT_EQ(LoadRecords(dir.File("pb.csv"), again, {200, 225}), 1);
  EXPECT_EQ(Text(Record(again, 0), 0), u"two\nlines\tand tab");
  EXPECT_EQ(Text(Record(again, 0), 1), u"folder C:\new");
}

// A loaded text is unescaped in the line's own buffer: the escapes come out as the text
// conversion undoes them, and the fields after an escaped one, and the next line, are untouched.
TEST(CsvLoad, TextsUnescapedInTheLineKeepEveryFieldAfterThem) {
  ScratchDir dir;
  const std::string path = dir.File("pb.csv");
  const std::u16string tricky[] = {u"a\\\\\\tb\\r\\n\\n\\q end\\", u"x\\\\ny", u"\\"};
  WriteLines(path, {u"200\tPIT_CONTACT\t202\t" + tricky[0] + u"\t204\t" + tricky[1] + u"\t203\t" + tricky[2] +
                        u"\t205\tplain",
                    u"200\tPIT_CONTACT\t202\t" + tricky[0]});
  CPhone phone;
  auto& contacts = Object(phone, {100, 101});
  ASSERT_EQ(LoadRecords(path, contacts, {200}), 2);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Text(Record(contacts, 0), i), CCsvFile::UnescapeText(tricky[i])) << i;
  EXPECT_EQ(Text(Record(contacts, 0), 3), u"plain");
  EXPECT_EQ(Text(Record(contacts, 1), 0), CCsvFile::UnescapeText(tricky[0]));
}

// The file mixes the kinds as S1, P1, S2, P2. The search for 200 passes over the SIM lines, and
// the search for 225 starts again at the top, so the result is P1, P2, S1, S2.
TEST(CsvLoad, EachKindOfRecordIsFoundInFileOrder) {
  ScratchDir dir;
  const std::string path = dir.File("pb.csv");
  WriteLines(path, {u"225\tPIT_CONTACT_SIM\t202\tS1", u"200\tPIT_CONTACT\t202\tP1\t208\t1\t208\t2",
                    u"225\tPIT_CONTACT_SIM\t202\tS2", u"200\tPIT_CONTACT\t202\tP2"});
  CPhone phone;
  auto& contacts = Object(phone, {100, 101});
  RecordingListener listener;
  EXPECT_EQ(LoadRecords(path, contacts, {200, 225}, &listener), 4);
  ASSERT_EQ(contacts.GetChildCount(), 4u);
  const std::pair<int, std::u16string> expected[] = {{200, u"P1"}, {200, u"P2"}, {225, u"S1"}, {225, u"S2"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(contacts.GetChild(i)->GetPit(), expected[i].first);
    EXPECT_EQ(Text(Record(contacts, i), 0), expected[i].second);
    EXPECT_EQ(Record(contacts, i).GetChild(0)->GetStatus(), ITEM_READ);
  }
  // A list row repeats: both numbers of the same kind are kept.
  EXPECT_EQ(Record(contacts, 0).GetChildCount(), 3u);
  EXPECT_EQ(Text(Record(contacts, 0), 2), u"2");
  // Records are announced, and the values of phone contacts but not those of SIM contacts.
  EXPECT_EQ(listener.marked, (std::vector<int>{200, 202, 208, 208, 200, 202, 225, 225}));
}

// A collection that takes its load order from its rows: a list of contacts, then at most one SIM contact.
class CRowOrderCollection : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CRowOrderCollection)

 public:
  // LoadCollection takes the kinds and their order from the rows below, so this class needs no
  // list of PITs of its own.
  void LoadFromCsv(CCsvFile& file) override { LoadCollection(file); }
};
// The last two numbers are the least and the most children of the row. Their order decides the
// load order, and the upper limit decides whether a kind is read once or until no line is left.
constexpr PropertyDescriptor kRowOrderRows[] = {
    OBJECT_ROW(PIT_CONTACT, "contact", CContact, 0, kUnlimited),
    OBJECT_ROW(PIT_CONTACT_SIM, "sim", CContact, 0, 1),
    kEndOfMap,
};
IMPLEMENT_PHONE_ITEM(CRowOrderCollection, CObjectPhoneItem, kRowOrderRows)

TEST(CsvLoad, ACollectionLoadsItsKindsInTheOrderOfItsRows) {
  ScratchDir dir;
  const std::string path = dir.File("pb.csv");
  // The first line is that of the collection itself, which is the root here. S2 stands in the file
  // although its row allows a single child, so it must not be loaded.
  WriteLines(path, {u"101\tPIT_PHONEBOOK_CONTACTS", u"225\tPIT_CONTACT_SIM\t202\tS1", u"200\tPIT_CONTACT\t202\tP1",
                    u"225\tPIT_CONTACT_SIM\t202\tS2", u"200\tPIT_CONTACT\t202\tP2"});
  // The item keeps a pointer to its row, so the row must outlive it.
  static constexpr PropertyDescriptor kRow = OBJECT_ROW(PIT_PHONEBOOK_CONTACTS, "contacts", CRowOrderCollection, 1, 1);
  CRowOrderCollection collection;
  // The collection stands alone, outside any CPhone, so it has to be given its row before it can
  // load.
  collection.Init(kRow);
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, PIT_PHONEBOOK_CONTACTS, nullptr);
  collection.LoadFromCsv(csv);
  // The list row's lines first, then only the first line of the row that holds one.
  const std::pair<int, std::u16string> expected[] = {{200, u"P1"}, {200, u"P2"}, {225, u"S1"}};
  ASSERT_EQ(collection.GetChildCount(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(collection.GetChild(i)->GetPit(), expected[i].first);
    EXPECT_EQ(Text(Record(collection, i), 0), expected[i].second);
  }
}

// The empty line stops the search for 225 too, though that one starts at the top, so the SIM line
// is not found. The last line has no tab and would raise a format error if it were reached.
TEST(CsvLoad, AnEmptyLineEndsEverySearch) {
  ScratchDir dir;
  const std::string path = dir.File("pb.csv");
  // What follows the empty line is never read, not even a line that is no record.
  WriteLines(path, {u"200\tPIT_CONTACT\t202\tAnn", u"", u"200\tPIT_CONTACT\t202\tBob", u"225\tPIT_CONTACT_SIM\t202\tSim",
                    u"no record"});
  CPhone phone;
  auto& contacts = Object(phone, {100, 101});
  EXPECT_EQ(LoadRecords(path, contacts, {200, 225}), 1);
  ASSERT_EQ(contacts.GetChildCount(), 1u);
  EXPECT_EQ(Text(Record(contacts, 0), 0), u"Ann");
}

TEST(CsvLoad, SearchesAndFollowingLinesGoOnWhereTheLastOneStopped) {
  // Lines of one kind are skipped as a group once known: a search that stops inside a group, a
  // following line and a new search from the top all stand where they would on a first reading.
  ScratchDir dir;
  const std::string path = dir.File("pb.csv");
  WriteLines(path, {u"200\tPIT_CONTACT\t202\tA", u"200\tPIT_CONTACT\t202\tB", u"200\tPIT_CONTACT\t202\tC",
                    u"225\tPIT_CONTACT_SIM\t202\tS", u"200\tPIT_CONTACT\t202\tD"});
  CPhone phone;
  auto& contacts = Object(phone, {100, 101});
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, 101, nullptr);
  // Entered by hand, as in LoadRecords, because the steps below need one CCsvFile that keeps its
  // position between calls.
  csv.EnterObject(contacts);
  contacts.RemoveOptionalChildren();
  // Each step: a search (or, when following, the next line only) for a PIT, and the name it finds.
  const struct {
    // ReadFollowingLine looks at the next line only and leaves it in place when the PIT differs:
    // after A, asking for 225 fails on B, and asking for 200 then still gets B. ReadObjectLine
    // goes on from the current position to the next match. When it finds none it returns to the
    // top, so the third search in a row for 200 after S gives A again.
    bool following;
    int pit;
    const char16_t* found;  // null: none
  } steps[] = {
      {false, 200, u"A"}, {true, 225, nullptr}, {true, 200, u"B"}, {false, 225, u"S"}, {false, 200, u"D"},
      {false, 200, nullptr}, {false, 200, u"A"}, {false, 225, u"S"}, {true, 200, u"D"}, {true, 200, nullptr},
      {false, 300, nullptr},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto& step = steps[i];
    SCOPED_TRACE(i);
    const bool found = step.following ? csv.ReadFollowingLine(step.pit) : csv.ReadObjectLine(step.pit);
    ASSERT_EQ(found, step.found != nullptr);
    if (!found) continue;
    auto& record = static_cast<CObjectPhoneItem&>(*contacts.AddChild(step.pit));
    csv.ReadProperties(record);
    EXPECT_EQ(Text(record, 0), step.found);
  }
  // Counts successful reads, not distinct lines: A, S and D are each read twice and B once, which
  // makes 7.
  EXPECT_EQ(csv.GetObjectLinesRead(), 7);
}

// The line is well formed but of a PIT nobody asks for, so it is passed over without an error.
TEST(CsvLoad, LinesOfOtherPitsLoadNothing) {
  ScratchDir dir;
  const std::string path = dir.File("cal.csv");
  WriteLines(path, {u"410\tPIT_CLDR_MEETING\t411\tLunch"});
  CPhone phone;
  EXPECT_EQ(LoadRecords(path, Object(phone, {100, 101}), {200, 225}), 0);
}

TEST(CsvLoad, OutsideTheRootNothingIsSearched) {
  ScratchDir dir;
  const std::string path = dir.File("pb.csv");
  WriteLines(path, {u"200\tPIT_CONTACT\t202\tAnn"});
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, 100, nullptr);
  CPhone phone;
  // The file holds a matching line, but no root has been entered yet, so the search fails.
  EXPECT_FALSE(csv.ReadObjectLine(200));
  // The phone lies above the root 100, so entering it does not open the root.
  EXPECT_FALSE(csv.EnterObject(phone));
  EXPECT_TRUE(csv.EnterObject(Object(phone, {100})));
  EXPECT_TRUE(csv.EnterObject(Object(phone, {100, 101})));  // the root stays the first item entered
  // Leaving an inner object keeps the root open; only leaving the object that opened it ends the
  // search range. Calls to LeaveObject must therefore mirror those to EnterObject.
  csv.LeaveObject(Object(phone, {100, 101}));
  EXPECT_TRUE(csv.IsInsideRoot());
  csv.LeaveObject(Object(phone, {100}));
  EXPECT_FALSE(csv.IsInsideRoot());
}

// Starts from the phone instead of a collection. The status reaches items outside the root as
// well: 900 becomes ITEM_READ although the root is 100. At the end the root has been left again.
TEST(CsvLoad, TheDefaultLoadSetsTheStatusAlongTheWay) {
  ScratchDir dir;
  const std::string path = dir.File("pb.csv");
  WriteLines(path, {u"200\tPIT_CONTACT\t202\tAnn"});
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, 100, nullptr);
  CPhone phone;
  phone.LoadFromCsv(csv);
  EXPECT_EQ(phone.GetStatus(), ITEM_READ);
  EXPECT_EQ(Object(phone, {100, 101}).GetStatus(), ITEM_READ);
  EXPECT_EQ(Object(phone, {900}).GetStatus(), ITEM_READ);
  EXPECT_FALSE(csv.IsInsideRoot());
}

TEST(CsvLoad, FormatErrorsAreCode13WithThePath) {
  // Each case names the path to a collection, the record PIT to search for and one bad line. The
  // lists live as long as the cases array, so the loop takes a case by reference.
  struct Case {
    const char* name;
    std::initializer_list<int> collection;
    int record;
    std::u16string_view line;
  } cases[] = {
      {"no leading number", {100, 101}, 200, u"abc\tPIT_CONTACT\t202\tAnn"},
      {"no tab at all", {100, 101}, 200, u"200"},
      {"tab first", {100, 101}, 200, u"\t200\tPIT_CONTACT"},
      {"negative pit", {100, 101}, 200, u"-200\tPIT_CONTACT"},
      {"pit zero", {100, 101}, 200, u"0\tPIT_CONTACT"},
      {"unknown property", {100, 101}, 200, u"200\tPIT_CONTACT\t999\tx"},
      {"a record where a value belongs", {1000, 1007}, 1191, u"1191\tPIT_VOICE_MEMO\t1400\tx"},
      {"optional row repeated", {100, 102}, 300, u"300\tPIT_CALLERGROUP\t301\t1\t301\t2"},
      {"letter in a number", {100, 102}, 300, u"300\tPIT_CALLERGROUP\t301\t12a"},
      {"blank in a number", {100, 102}, 300, u"300\tPIT_CALLERGROUP\t301\t 1"},
      {"real out of range", {900, 1200}, 1201, u"1201\tPIT_RADIO_CHANNEL\t1211\t1e999"},
      {"date that does not parse", {401, 400}, 410, u"410\tPIT_CLDR_MEETING\t412\tsoon"},
      {"empty array", {100, 102}, 300, u"300\tPIT_CALLERGROUP\t306\t"},
      {"negative count", {100, 102}, 300, u"300\tPIT_CALLERGROUP\t306\t-1,5"},
      {"fewer elements than counted", {100, 102}, 300, u"300\tPIT_CALLERGROUP\t306\t2,5"},
      {"a huge count", {100, 102}, 300, u"300\tPIT_CALLERGROUP\t306\t2000000000,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("bad.csv");
    // The line ahead of the bad one has a PIT that isn't searched for. It must be skipped without
    // an error, so the exception comes from the line under test.
    WriteLines(path, {u"999\tPIT_OTHER\t1\tskipped", c.line});
    CPhone phone;
    // A load that returns normally fails the case. An exception of another type is not caught here
    // and fails the whole test.
    try {
      LoadRecords(path, Object(phone, c.collection), {c.record});
      ADD_FAILURE() << "loaded";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_lOsError, 13);
      EXPECT_EQ(e.m_strFileName, path.c_str());
    }
  }
}

TEST(CsvLoad, CallerGroupValuesOfEveryTypeLoad) {
  ScratchDir dir;
  const std::string path = dir.File("pb.csv");
  // The last field has no value after it. It is ignored, although it isn't a number, and the
  // record gets four values.
  WriteLines(path, {u"300\tPIT_CALLERGROUP\t301\t1\t302\tFamily\t304\tTRUE\t306\t3,0,127,255\ttrailing"});
  CPhone phone;
  auto& groups = Object(phone, {100, 102});
  ASSERT_EQ(LoadRecords(path, groups, {300}), 1);
  const auto& group = Record(groups, 0);
  ASSERT_EQ(group.GetChildCount(), 4u);
  EXPECT_EQ(static_cast<const CPropertyPhoneItem&>(*group.GetChild(0)).GetLong(), 1);
  EXPECT_EQ(Text(group, 1), u"Family");
  EXPECT_EQ(static_cast<const CPropertyPhoneItem&>(*group.GetChild(2)).GetVariant().boolVal, VARIANT_TRUE);
  EXPECT_EQ(CCsvFile::FormatValue(static_cast<const CPropertyPhoneItem&>(*group.GetChild(3)).GetVariant()),
            u"3,0,127,255");
}

// The folder already has its two values, so loading fills them and adds none. The line gives 1012
// before 1011, yet the children keep their own order.
TEST(CsvLoad, FixedValuesAreFilledInPlace) {
  ScratchDir dir;
  const std::string path = dir.File("msg.csv");
  WriteLines(path, {u"1006\tPIT_FOLDER_OWNFOLDER\t1012\tWork\t1011\t7"});
  CPhone phone;
  auto& messages = Object(phone, {1000});
  ASSERT_EQ(LoadRecords(path, messages, {1006}), 1);
  // The folder is at index 1 because messages keeps another child in front of it when the optional
  // ones are removed.
  const auto& folder = Record(messages, 1);
  ASSERT_EQ(folder.GetChildCount(), 2u);
  EXPECT_EQ(static_cast<const CPropertyPhoneItem&>(*folder.GetChild(0)).GetLong(), 7);
  EXPECT_EQ(Text(folder, 1), u"Work");
}

// The values are added with 1212 ahead of 1211, and that order must survive as well, since the
// comparison goes by index.
TEST(CsvRoundTrip, SavedValuesLoadBackEqual) {
  ScratchDir dir;
  CPhone phone;
  auto& channels = Object(phone, {900, 1200});
  auto& channel = static_cast<CObjectPhoneItem&>(*channels.AddChild(1201));
  AddValue(channel, 1210, VARIANT(LONG{3}));
  AddValue(channel, 1212, VARIANT(u"News\tFM"));
  AddValue(channel, 1211, VARIANT(100.5));
  AddValue(channel, 1213, VARIANT(true));
  auto& set = static_cast<CObjectPhoneItem&>(*channels.AddChild(1202));
  // It has to be written with a count, as "0": an empty text in an array field is refused on
  // loading.
  set.AddChild(1223);  // an array row that holds no array yet
  Save(phone, dir.File("fun.csv"), 900);

  CPhone loaded;
  auto& again = Object(loaded, {900, 1200});
  ASSERT_EQ(LoadRecords(dir.File("fun.csv"), again, {1201, 1202}), 2);
  const auto& first = Record(again, 0);
  ASSERT_EQ(first.GetChildCount(), 4u);
  // Compares the written texts, so a value counts as equal when it would be saved the same way
  // again.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(CCsvFile::FormatValue(static_cast<const CPropertyPhoneItem&>(*first.GetChild(i)).GetVariant()),
              CCsvFile::FormatValue(static_cast<const CPropertyPhoneItem&>(*channel.GetChild(i)).GetVariant()));
  EXPECT_EQ(Text(first, 1), u"News\tFM");
  EXPECT_EQ(Record(again, 1).GetChild(0)->GetStatus(), ITEM_READ);
}

}  // namespace

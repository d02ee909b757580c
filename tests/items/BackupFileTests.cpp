/*
 * Checks that a part of the phone tree survives the trip through a tab-separated backup file, and
 * how a load orders and replaces records. The tests produce a file either with SaveTo or as raw
 * UTF-16LE bytes in a ScratchDir, load it into a CPhone under one root PIT, and look the results
 * up in the tree by paths of PITs. Save, load and lookup are each given the root PIT separately,
 * so the three have to agree. The parameterised suites hold cases that share one course of steps;
 * the plain tests each have their own.
 */
#include <gtest/gtest.h>

#include "BackupFiles.h"
#include "Fakes.h"

namespace {

struct TopLevelCase {
  const char* name;
  int rootPit;
  friend void PrintTo(const TopLevelCase& c, std::ostream* out) { *out << c.name; }
};

class BackupRoundTrip : public ::testing::TestWithParam<TopLevelCase> {};

// Fill gives values that vary with the PIT and the record number, so a value that lands in a
// neighbouring row or record shows up as a difference. ExpectEqualTrees sorts the children by PIT
// first, because a load may order the kinds differently than Fill did.
TEST_P(BackupRoundTrip, AFilledPartLoadsBackIntoAnEqualTree) {
  ScratchDir dir;
  const std::string path = dir.File("backup.csv");
  CPhone phone;
  auto& part = Object(phone, {GetParam().rootPit});
  Fill(part);
  SaveTo(phone, GetParam().rootPit, path);

  CPhone loaded;
  EXPECT_GT(LoadFrom(loaded, GetParam().rootPit, path), 0);
  ExpectEqualTrees(part, Object(loaded, {GetParam().rootPit}));
  // Nothing beside the part is touched: the identity and the other groups stay empty.
  EXPECT_EQ(Value(loaded, PIT_PHONE_IMEI)->GetStatus(), ITEM_NEW);
}

INSTANTIATE_TEST_SUITE_P(EveryTopLevelItem, BackupRoundTrip,
                         ::testing::Values(TopLevelCase{"Phonebook", PIT_PHONEBOOK}, TopLevelCase{"Calendar", PIT_CALENDARGROUP},
                                           TopLevelCase{"Profiles", PIT_PROFILES}, TopLevelCase{"EaseOfUse", PIT_EASEOFUSE},
                                           TopLevelCase{"Advanced", PIT_ADVANCED_FUNCTIONS},
                                           TopLevelCase{"FunFunctions", PIT_FUN_FUNCTIONS}, TopLevelCase{"Messages", PIT_MESSAGES}),
                         [](const auto& info) { return std::string(info.param.name); });

// A collection's records after loading: kinds in the collection's order, lines of one kind in file order.
struct LoadOrderCase {
  const char* name;
  int rootPit;
  std::vector<int> collection;
  std::vector<std::u16string> lines;
  std::vector<int> records;
  friend void PrintTo(const LoadOrderCase& c, std::ostream* out) { *out << c.name; }
};

class LoadOrder : public ::testing::TestWithParam<LoadOrderCase> {};

// The lines go in as UTF-16LE with CR LF ends, after the bytes FF FE that mark this encoding. The
// path in a case may name objects only, because the casts on the way down are unchecked.
TEST_P(LoadOrder, RecordsStandInTheCollectionsOrder) {
  const LoadOrderCase& c = GetParam();
  ScratchDir dir;
  std::string bytes = "\xFF\xFE";
  for (const auto& line : c.lines) bytes += Le(line) + Le(u"\r\n");
  WriteBytes(dir.File("in.csv"), bytes);
  CPhone phone;
  LoadFrom(phone, c.rootPit, dir.File("in.csv"));
  CObjectPhoneItem* collection = &phone;
  for (int pit : c.collection) collection = static_cast<CObjectPhoneItem*>(collection->FindChild(pit));
  std::vector<int> records;
  // Only children that may repeat count as records, so fixed children of the collection do not
  // disturb the expected list.
  for (int pit : ChildPits(*collection))
    if (collection->IsMultiple(pit)) records.push_back(pit);
  EXPECT_EQ(records, c.records);
}

// The expected order is the collection's own and not numeric: in the calendar case 1440 and 1450
// stand before 1430. Two lines of 410 give two records, while the second 603 line in the
// flashlight case gives none. The 300 line of the phonebook case does not belong under 101 and so
// is absent from its list.
INSTANTIATE_TEST_SUITE_P(
    Collections, LoadOrder,
    ::testing::Values(
        LoadOrderCase{"PhoneContactsBeforeSimContacts", PIT_PHONEBOOK, {100, 101},
                      {u"225\tPIT_CONTACT_SIM\t202\tA", u"200\tPIT_CONTACT\t202\tB", u"300\tPIT_CALLERGROUP\t301\t1",
                       u"225\tPIT_CONTACT_SIM\t202\tC"},
                      {200, 225, 225}},
        LoadOrderCase{"CalendarKindsInPitOrder", PIT_CALENDARGROUP, {401, 400},
                      {u"1460\tPIT_CLDR2_REMINDER", u"1430\tPIT_CLDR2_BIRTHDAY", u"410\tPIT_CLDR_MEETING",
                       u"1450\tPIT_CLDR2_MEMO", u"420\tPIT_CLDR_CALLTO", u"410\tPIT_CLDR_MEETING", u"1440\tPIT_CLDR2_CALLTO"},
                      {410, 410, 420, 1440, 1450, 1430, 1460}},
        LoadOrderCase{"MessageListsThenFolders", PIT_MESSAGES, {1000},
                      {u"1025\tPIT_MESSAGE_OWNFOLDER", u"1006\tPIT_FOLDER_OWNFOLDER", u"1021\tPIT_MESSAGE_OUTBOX",
                       u"1020\tPIT_MESSAGE_INBOX"},
                      {1020, 1021, 1006, 1025}},
        LoadOrderCase{"OnlyTheFirstFlashlightLine", PIT_PROFILES, {600},
                      {u"603\tPIT_FLASHLIGHT\t690\tTRUE", u"601\tPIT_PROFILE", u"603\tPIT_FLASHLIGHT\t690\tFALSE"},
                      {601, 603}},
        LoadOrderCase{"RadioChannelsBeforeSets", PIT_FUN_FUNCTIONS, {900, 1200},
                      {u"1202\tPIT_RADIO_CHANNEL_SET", u"1201\tPIT_RADIO_CHANNEL", u"1201\tPIT_RADIO_CHANNEL"},
                      {1201, 1201, 1202}},
        LoadOrderCase{"CallRegisterListsInTheirOrder", PIT_EASEOFUSE, {700, 703},
                      {u"763\tPIT_RCS_ENTRY", u"761\tPIT_LCS_ENTRY", u"762\tPIT_MCS_ENTRY"}, {761, 762, 763}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackupLoad, LinesOfOneKindKeepTheirFileOrder) {
  ScratchDir dir;
  WriteBytes(dir.File("in.csv"), BackupBytes({u"225\tPIT_CONTACT_SIM\t202\tS1", u"200\tPIT_CONTACT\t202\tP1",
                                              u"225\tPIT_CONTACT_SIM\t202\tS2", u"200\tPIT_CONTACT\t202\tP2"}));
  CPhone phone;
  auto& contacts = Object(phone, {100, 101});
  Fill(contacts);  // what was in memory goes
  // The reader is built by hand here because LoadFrom passes no listener, and the marks are part
  // of what is checked.
  RecordingListener listener;
  CTextFile file(dir.File("in.csv").c_str(), CTextFile::modeRead);
  CCsvFile csv(file, PIT_PHONEBOOK, &listener);
  phone.LoadFromCsv(csv);

  std::vector<std::u16string> names;
  // Each remaining child is asked for its 202 value, so a record left over from Fill would
  // lengthen the list of names.
  for (std::size_t i = 0; i < contacts.GetChildCount(); ++i) names.push_back(Value(Child(contacts, i), 202)->GetString().str());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"P1", u"P2", u"S1", u"S2"}));
  EXPECT_EQ(contacts.GetStatus(), ITEM_READ);
  EXPECT_EQ(Child(contacts, 0).GetStatus(), ITEM_READ);
  // SIM contacts are marked as records only; their fields are not marked one by one.
  EXPECT_EQ(listener.marked, (std::vector<int>{200, 202, 200, 202, 225, 225}));
}

// A bearer without an 833 value takes its position, counted from zero. The first gets 0 and the
// third gets 2, although the second names group 7 itself.
TEST(BackupLoad, WapBearersWithoutGroupNumberBelongToTheGroupOfTheirPlace) {
  ScratchDir dir;
  WriteBytes(dir.File("in.csv"), BackupBytes({u"801\tPIT_WAP_SETTINGS\t830\t2", u"820\tPIT_WAP_BEARER\t821\ta",
                                              u"820\tPIT_WAP_BEARER\t833\t7", u"820\tPIT_WAP_BEARER"}));
  CPhone phone;
  LoadFrom(phone, PIT_ADVANCED_FUNCTIONS, dir.File("in.csv"));
  const auto& wap = Object(phone, {800, 801});
  EXPECT_EQ(Value(wap, 830)->GetLong(), 2);
  std::vector<LONG> groups;
  // Child 0 is the 830 value, so the bearers start at index 1.
  for (std::size_t i = 1; i < wap.GetChildCount(); ++i) groups.push_back(Value(Child(wap, i), 833)->GetLong());
  EXPECT_EQ(groups, (std::vector<LONG>{0, 7, 2}));
}

// The file names only 702, so 720 changes from "old" to "+123", while 790, which has no line,
// keeps its one child with the value 4.
TEST(BackupLoad, ASingleSettingChangesOnlyWhenTheFileHasItsLine) {
  ScratchDir dir;
  CPhone phone;
  auto& view = Object(phone, {700, 790});
  static_cast<CPropertyPhoneItem*>(view.AddChild(791))->SetLong(4, ITEM_READ, S_OK, -1);
  auto& mailbox = Object(phone, {700, 702});
  static_cast<CPropertyPhoneItem*>(mailbox.AddChild(720))->SetString(BSTR(u"old"), ITEM_READ, S_OK, -1);

  WriteBytes(dir.File("in.csv"), BackupBytes({u"702\tPIT_VOICE_MAIL_BOX\t720\t+123"}));
  LoadFrom(phone, PIT_EASEOFUSE, dir.File("in.csv"));
  EXPECT_EQ(Value(mailbox, 720)->GetString().str(), u"+123");
  ASSERT_EQ(view.GetChildCount(), 1u);
  EXPECT_EQ(Value(view, 791)->GetLong(), 4);
}

// The lines already stand in the order a load gives them, phone contacts before SIM contacts; in
// another order the saved bytes would differ. The doubled backslashes put a backslash and a letter
// into the file, so the save has to produce the same escapes again. The count of 4 is one per
// line.
TEST(BackupShows, AHandWrittenPhonebookSavesBackByteForByte) {
  ScratchDir dir;
  const std::string original = BackupBytes({
      u"200\tPIT_CONTACT\t202\tAnn Smith\t208\t12345\t210\t555\t210\t556",
      u"200\tPIT_CONTACT\t202\tBob\\nJr\t217\t2\t204\tnote\\twith tab",
      u"225\tPIT_CONTACT_SIM\t202\tSim One\t208\t+4400",
      u"300\tPIT_CALLERGROUP\t301\t1\t302\tFamily\t304\tTRUE\t306\t3,0,127,255",
  });
  WriteBytes(dir.File("in.csv"), original);
  CPhone phone;
  EXPECT_EQ(LoadFrom(phone, PIT_PHONEBOOK, dir.File("in.csv")), 4);
  SaveTo(phone, PIT_PHONEBOOK, dir.File("out.csv"));
  EXPECT_EQ(ReadBytes(dir.File("out.csv")), original);
}

}  // namespace

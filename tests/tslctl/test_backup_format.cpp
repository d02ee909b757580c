// The backup format library as a client uses it: records through a file and back, and the
// errors that name the file and line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tslformat/BackupFormat.h"

namespace fs = std::filesystem;

namespace tslformat {
namespace {

// Each test gets a new folder from mkdtemp and removes it afterwards, so files of one test cannot
// be found by another.
class BackupFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tslformat_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(BackupFormatTest, RecordsGoThroughAFileUnchanged) {
  Record contact{200, "PIT_CONTACT", {}};
  // Tab and line break are the characters that part fields and records in the file, so this text
  // survives only if it is written in another form and turned back on reading.
  contact.AddText(202, u"Anna\tBerg\r\nJr");
  contact.Add(217, Decimal(-3));
  contact.Add(226, u"");
  const Record group{300, "PIT_CALLERGROUP", {{301, u"1"}}};
  WriteFileAtomically(dir_ / "phonebook.csv", EncodeBackupFile({contact, group}), fs::perms::owner_all);
  const std::vector<Record> read = ReadBackupFile(dir_ / "phonebook.csv");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(FormatRecord(read[0]), FormatRecord(contact));
  EXPECT_EQ(read[0].Text(202), u"Anna\tBerg\r\nJr");
  // A field that is there but empty gives its empty text; the fallback is for a field the record
  // lacks, as 999 below.
  EXPECT_EQ(read[0].Text(226, u"none"), u"");
  EXPECT_EQ(read[0].Text(999, u"none"), u"none");
  EXPECT_EQ(read[1].name, "PIT_CALLERGROUP");
  // The file is what the engine writes: a byte-order mark, UTF-16LE, CR LF after each line.
  std::ifstream in(dir_ / "phonebook.csv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The mark FF FE comes first, then "20" with the low byte of each unit in front. The literal is
  // split so that the 2 is not taken as a further hex digit, and the length 6 is given because the
  // text contains zero bytes.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFE" "2\0" "0\0", 6));
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
}

TEST_F(BackupFormatTest, FilesThatAreNotBackupFilesAreNamedWithTheirLine) {
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"200\tPIT_CONTACT\n", "lacks the UTF-16 byte-order mark"},
      {std::string("\xFF\xFE" "2\0\t\0x\0\n\0" "x\0y\0\n\0", 16), ":2: the line does not start with a PIT"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ / "bad.csv", std::ios::binary) << c.bytes;
    try {
      ReadBackupFile(dir_ / "bad.csv");
      // Reached only when the read did not throw.
      ADD_FAILURE() << c.error;
    } catch (const CFormatError& error) {
      EXPECT_NE(std::string(error.what()).find((dir_ / "bad.csv").string()), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(ReadBackupFile(dir_ / "missing.csv"), CFormatError);
}

TEST(BackupFormat, DatesInTheWrittenFormOnly) {
  EXPECT_EQ(ParseDate(u"2024-02-29T23:59"), (DateTime{2024, 2, 29, 23, 59}));
  EXPECT_EQ(FormatDate({2024, 2, 29, 23, 59}), u"2024-02-29T23:59");
  // The year is not padded to four digits: the year 100 is written with three and must be read
  // back from three.
  EXPECT_EQ(FormatDate({100, 1, 1, 0, 0}), u"100-01-01T00:00");
  EXPECT_EQ(ParseDate(u"100-01-01T00:00"), (DateTime{100, 1, 1, 0, 0}));
  // The rejected texts are a 29 February outside a leap year, month 13, hour 24, a space for the
  // T, added seconds, no year, a five-digit year and nothing at all.
  for (const char16_t* bad : {u"2023-02-29T00:00", u"2024-13-01T00:00", u"2024-01-01T24:00", u"2024-01-01 00:00",
                              u"2024-01-01T00:00:00", u"-01-01T00:00", u"12024-01-01T00:00", u""})
    EXPECT_FALSE(ParseDate(bad).has_value());
}

TEST(BackupFormat, FindUnitFindsTheFirstPlaceAtOrAfterTheStart) {
  // Lengths around the eight units compared at once, the unit at every place, and units that
  // share one byte with it but not both.
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t place = 0; place <= length; ++place) {
      std::u16string text(length, u'\x0900');
      // The filler alternates 0x0109, which has the tab's low byte, with 0x0900, which has its two
      // bytes swapped; a search that compares bytes instead of units would stop at them.
      for (std::size_t i = 0; i < length; i += 2) text[i] = u'\x0009' + 0x100;
      if (place < length) text[place] = u'\t';
      if (place + 3 < length) text[place + 3] = u'\t';  // a later one is not the answer
      // When place equals length no tab was set, so this round checks the search that finds
      // nothing.
      const std::size_t expected = place < length ? place : std::u16string_view::npos;
      EXPECT_EQ(tslformat::FindUnit(text, u'\t'), expected) << length << " " << place;
      // The start runs to one past the end, where the answer must be npos as with the standard
      // find.
      for (std::size_t from = 0; from <= length + 1; ++from)
        EXPECT_EQ(tslformat::FindUnit(text, u'\t', from), std::u16string_view(text).find(u'\t', from)) << from;
    }
  }
}

// On success the position moves behind the tab: "200", tab, "X" from 0 gives 200 and position 4. A
// number too large for an int is held at 2147483647. Zero, a negative number, a missing tab or a
// start beyond the end gives -1 and leaves the position where it was.
TEST(BackupFormat, ALeadingPitIsAnyDecimalTextBeforeATab) {
  const struct {
    std::u16string_view line;
    std::size_t from;
    int pit;
    std::size_t after;
  } cases[] = {
      {u"200\tX", 0, 200, 4},
      {u"007\tX", 0, 7, 4},
      {u"123456789\t", 0, 123456789, 10},
      {u"1234567890\t", 0, 1234567890, 11},
      {u"99999999999\t", 0, 2147483647, 12},
      {u" 12\tX", 0, 12, 4},
      {u"+5\tX", 0, 5, 3},
      {u"12a\tX", 0, 12, 4},
      {u"1\tA\t22\tB", 4, 22, 7},
      {u"0\tX", 0, -1, 0},
      {u"-3\tX", 0, -1, 0},
      {u"\tX", 0, -1, 0},
      {u"200", 0, -1, 0},
      {u"", 0, -1, 0},
      {u"1\t", 5, -1, 5},
  };
  for (const auto& c : cases) {
    std::size_t pos = c.from;
    EXPECT_EQ(TakePit(c.line, pos), c.pit) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(pos, c.after) << std::string(c.line.begin(), c.line.end());
  }
}

}  // namespace
}  // namespace tslformat

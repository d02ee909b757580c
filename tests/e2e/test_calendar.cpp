// The calendar through tslctl: a backup of the demo phone holds an entry of every kind, and a
// first-generation backup restored onto it arrives converted.
#include <filesystem>

#include "Tslctl.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

using CalendarBackupTest = TslctlTest;

// Takes the cell before the first tab of each line, so "1420\tPIT_CLDR2_MEETING\t..." gives
// "1420"; a line without a tab is taken whole. Order and repeats are kept, so comparing the result
// checks both the sequence and the number of records.
std::vector<std::string> Kinds(const std::vector<std::string>& lines) {
  std::vector<std::string> kinds;
  for (const std::string& line : lines) kinds.push_back(line.substr(0, line.find('\t')));
  return kinds;
}

TEST_F(CalendarBackupTest, EveryKindIsBackedUpErasedAndRestored) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "first", "--items", "calendar"}).status, 0);
  const auto first = Files(dir_ / "first");
  ASSERT_TRUE(first.count("calendar.csv"));
  const std::vector<std::string> lines = BackupLines(first.at("calendar.csv"));
  // The calendar's entries, then the to-dos and the notes.
  EXPECT_EQ(Kinds(lines), (std::vector<std::string>{"1420", "1420", "1440", "1440", "1430", "1430", "1450", "1450",
                                                    "1460", "1460", "510", "510", "510", "1610", "1610", "1610"}));

  Result r = Run({"erase", "--items", "calendar", "--yes", "--no-snapshot"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "erased", "--items", "calendar"}).status, 0);
  const auto erased = Files(dir_ / "erased");
  EXPECT_TRUE(!erased.count("calendar.csv") || BackupLines(erased.at("calendar.csv")).empty());
  r = Run({"restore", "--yes", "first", "--no-snapshot"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "second", "--items", "calendar"}).status, 0);
  // The phone lists the kinds in an order of its own, whatever order they were written in.
  EXPECT_EQ(Files(dir_ / "second").at("calendar.csv"), first.at("calendar.csv"));
}

TEST_F(CalendarBackupTest, AFirstGenerationBackupArrivesAsSecondGenerationEntries) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const fs::path demo = dir_ / "demo.json";
  fs::copy_file(phone_, demo);
  fs::copy_file(fs::path(TSL_DEMO_PHONE).parent_path() / "legacy.json", phone_, fs::copy_options::overwrite_existing);
  Result r = Run({"backup", "old", "--items", "calendar"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Kinds(BackupLines(Files(dir_ / "old").at("calendar.csv"))),
            (std::vector<std::string>{"410", "420", "430", "440", "440", "510", "510", "1610"}));

  fs::copy_file(demo, phone_, fs::copy_options::overwrite_existing);
  r = Run({"restore", "--yes", "old", "--no-snapshot"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "new", "--items", "calendar"}).status, 0);
  const std::vector<std::string> lines = BackupLines(Files(dir_ / "new").at("calendar.csv"));
  // The reminders, which a first-generation calendar has none of, stay as the demo phone holds them.
  EXPECT_EQ(Kinds(lines),
            (std::vector<std::string>{"1420", "1440", "1430", "1430", "1450", "1460", "1460", "510", "510", "1610"}));
  EXPECT_EQ(lines[0],
            "1420\tPIT_CLDR2_MEETING\t1421\t2002-05-10T12:00\t1422\t2002-05-10T12:00\t1423\tDentist\t1424\t30\t"
            "1425\t0\t1426\t2\t1427\t0\t1428\t32\t1429\t");
}

}  // namespace
}  // namespace e2e

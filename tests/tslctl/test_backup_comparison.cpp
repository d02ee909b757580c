/*
 * Checks the messages that come from comparing one backup file with its counterpart read from a
 * second phone. Each case writes two lists of records as real backup files below a temporary
 * folder, then hands both roots and the shared file name to CompareBackupFile. An empty result
 * means that nothing was lost; otherwise the whole list of messages must match, wording and order
 * included. A file that is absent and a file that is no backup file are tested apart, because the
 * first counts as empty and the second is an error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/bstr.h"
#include "tslctl/BackupComparison.h"
#include "tslctl/Failure.h"
#include "tslformat/BackupFormat.h"

namespace fs = std::filesystem;

namespace tslctl {
namespace {

// A line that does not parse makes value() throw, so a slip in a test table stops the test instead
// of quietly writing fewer records. The parent folder is made first because an ofstream does not
// create it.
void WriteBackup(const fs::path& path, const std::vector<std::string>& lines) {
  fs::create_directories(path.parent_path());
  std::vector<tslformat::Record> records;
  for (const std::string& line : lines) records.push_back(tslformat::ParseRecord(Utf8ToUtf16(line)).value());
  std::ofstream(path, std::ios::binary) << tslformat::EncodeBackupFile(records);
}

class BackupComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tslctl_compare_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Both files have the same name below different roots, which is how CompareBackupFile finds the
  // pair. Each call overwrites the last one's files, so the rows of a table can share one folder.
  std::vector<std::string> Compare(const std::vector<std::string>& read, const std::vector<std::string>& written) {
    WriteBackup(dir_ / "read" / "part.csv", read);
    WriteBackup(dir_ / "written" / "part.csv", written);
    return CompareBackupFile(dir_ / "read", dir_ / "written", "part.csv");
  }

  fs::path dir_;
};

// Records are paired by what tells them apart, not by any value they share. In the bearer case
// +3581 matches exactly, while the read record with 833 = 1 and +3582 is not paired with the one
// holding 833 = 1 and +3586: it is reported as lost, and the two left over as the second phone's
// own.
TEST_F(BackupComparisonTest, NamesWhatCameBackOtherwiseAndNothingElse) {
  // In the caller group case 303 goes from 2 to 0 in one record and from 4 to 0 in the other, but
  // the message quotes just the first pair of values. 304 was in one of the two records, hence
  // "dropped in 1".
  const struct {
    const char* what;
    // The written list is what the second phone holds afterwards, so it may have records that the
    // read list lacks.
    std::vector<std::string> read, written, differences;
  } cases[] = {
      {"the same records, in another order and with their fields in another order",
       {"200\tPIT_CONTACT\t202\tAnn\t219\t+3581", "200\tPIT_CONTACT\t202\tBo\t219\t+3582\t219\t+3583"},
       {"200\tPIT_CONTACT\t219\t+3583\t219\t+3582\t202\tBo", "200\tPIT_CONTACT\t219\t+3581\t202\tAnn"},
       {}},
      {"empty texts and unset dates are no data to lose",
       {"1020\tPIT_MESSAGE_INBOX\t1033\tHi\t1040\t\t1041\t1899-12-30T00:00"},
       {"1020\tPIT_MESSAGE_INBOX\t1033\tHi"},
       {}},
      {"fields dropped, changed and added, over the records of a kind side by side",
       {"300\tPIT_CALLERGROUP\t302\tFamily\t303\t2", "300\tPIT_CALLERGROUP\t302\tVIP\t303\t4\t304\tTRUE"},
       {"300\tPIT_CALLERGROUP\t302\tFamily\t303\t0\t307\t0", "300\tPIT_CALLERGROUP\t302\tVIP\t303\t0\t307\t0"},
       {"part.csv: PIT_CALLERGROUP: 2 of 2 record(s) came back changed: PIT_CALLERGROUP_RINGINGTONE (303) changed (\"2\" -> \"0\"); "
        "PIT_CALLERGROUP_VIBRAID (307) added by the phone (\"0\"); PIT_CALLERGROUP_ICONACTIVE (304) dropped in 1 (\"TRUE\")"}},
      {"records of other kinds, with a text that did not arrive",
       {"410\tPIT_CLDR_MEETING\t411\tDentist\t412\t2002-05-10T12:00", "440\tPIT_CLDR_BIRTHDAY\t441\tPirjo"},
       {"1420\tPIT_CLDR2_MEETING\t1421\t2002-05-10T12:00\t1424\t30", "1430\tPIT_CLDR2_BIRTHDAY\t1433\tPirjo"},
       {"part.csv: records read as 1 PIT_CLDR_BIRTHDAY, 1 PIT_CLDR_MEETING came back as 1 PIT_CLDR2_BIRTHDAY, "
        "1 PIT_CLDR2_MEETING; texts not found on the second phone: \"Dentist\""}},
      {"a record that did not come back",
       {"200\tPIT_CONTACT\t202\tAnn", "225\tPIT_CONTACT_SIM\t202\tKoti\t219\t+3589"},
       {"200\tPIT_CONTACT\t202\tAnn"},
       {"part.csv: did not come back: 1 PIT_CONTACT_SIM (\"Koti\" ...)"}},
      {"fewer came back than were read, beside the second phone's own: not set side by side",
       {"820\tPIT_WAP_BEARER\t833\t0\t821\t+3581", "820\tPIT_WAP_BEARER\t833\t1\t821\t+3582"},
       {"820\tPIT_WAP_BEARER\t833\t0\t821\t+3581", "820\tPIT_WAP_BEARER\t833\t0\t821\t+3585",
        "820\tPIT_WAP_BEARER\t833\t1\t821\t+3586"},
       {"part.csv: did not come back: 1 PIT_WAP_BEARER (\"+3582\")",
        "part.csv: the second phone holds more than was written to it: 2 PIT_WAP_BEARER"}},
      {"records told apart by a leading number, beside one more of the second phone's own",
       {"601\tPIT_PROFILE\t610\t1\t611\tNormal\t612\t12", "601\tPIT_PROFILE\t610\t2\t611\tSilent\t612\t12"},
       {"601\tPIT_PROFILE\t610\t1\t611\tNormal\t612\t3", "601\tPIT_PROFILE\t610\t2\t611\tSilent\t612\t3",
        "601\tPIT_PROFILE\t610\t3\t611\tFamily only\t612\t3"},
       {"part.csv: PIT_PROFILE: 2 of 2 record(s) came back changed: PIT_PROFILE_RINGING_TONE (612) changed (\"12\" -> \"3\")",
        "part.csv: the second phone holds more than was written to it: 1 PIT_PROFILE"}},
      {"records the second phone holds beyond those written",
       {"1310\tPIT_GPRS_SETTING_GROUP\t1311\tinternet"},
       {"1310\tPIT_GPRS_SETTING_GROUP\t1311\tinternet", "1310\tPIT_GPRS_SETTING_GROUP\t1333\t0"},
       {"part.csv: the second phone holds more than was written to it: 1 PIT_GPRS_SETTING_GROUP"}},
      {"passwords are named, never shown",
       {"820\tPIT_WAP_BEARER\t827\tme\t828\tSecret-1", "200\tPIT_CONTACT\t202\tAnn\t207\tSecret-2"},
       {"820\tPIT_WAP_BEARER\t827\tme\t828\tSecret-3", "225\tPIT_CONTACT_SIM\t202\tAnn"},
       {"part.csv: PIT_WAP_BEARER: 1 of 1 record(s) came back changed: PIT_WB_PASSWORD (828) changed ((a password) -> (a password))",
        "part.csv: records read as 1 PIT_CONTACT came back as 1 PIT_CONTACT_SIM; texts not found on the second phone: "
        "(a password)"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compare(c.read, c.written), c.differences) << c.what;
  }
}

TEST_F(BackupComparisonTest, AMissingFileHasNoRecordsAndAFileOfAnotherKindIsRefused) {
  WriteBackup(dir_ / "read" / "part.csv", {"200\tPIT_CONTACT\t202\tAnn"});
  // The folder exists and the file does not, so the comparison below meets a missing file and not
  // a missing root.
  fs::create_directories(dir_ / "written");
  EXPECT_EQ(CompareBackupFile(dir_ / "read", dir_ / "written", "part.csv"),
            std::vector<std::string>{"part.csv: did not come back: 1 PIT_CONTACT (\"Ann\")"});
  // Plain 8-bit text without a byte-order mark cannot be read as records, and must not pass for an
  // empty file.
  std::ofstream(dir_ / "written" / "part.csv") << "200\tPIT_CONTACT\n";
  EXPECT_THROW(CompareBackupFile(dir_ / "read", dir_ / "written", "part.csv"), CFailure);
}

}  // namespace
}  // namespace tslctl

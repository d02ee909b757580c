// The format library's files on disk: written through a private temporary file that takes the
// target's place (a link there included) with exactly the mode asked for, and read only from a
// regular file of its own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include "tslformat/BackupFormat.h"

namespace fs = std::filesystem;

namespace tslformat {
namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tslformat_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  fs::path dir_;
};

TEST_F(FilesTest, AWriteReplacesALinkAndLeavesWhatItLedToAsItWas) {
  fs::create_directory(dir_ / "B");
  std::ofstream(dir_ / "victim.txt") << "victim";
  fs::create_symlink("../victim.txt", dir_ / "B" / "phonebook.csv");
  WriteFileAtomically(dir_ / "B" / "phonebook.csv", "new", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::is_symlink(dir_ / "B" / "phonebook.csv"));
  EXPECT_EQ(Bytes(dir_ / "B" / "phonebook.csv"), "new");
  EXPECT_EQ(Bytes(dir_ / "victim.txt"), "victim");
  EXPECT_EQ(Names(dir_ / "B"), std::set<std::string>{"phonebook.csv"});
}

TEST_F(FilesTest, TheModeIsExactlyTheOneAskedForWhateverTheUmask) {
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
  const struct {
    mode_t umask;
    fs::perms mode;
  } cases[] = {
      {022, rw}, {077, rw}, {022, fs::perms::owner_read}, {077, fs::perms::owner_read},
      // A wider mode asked for is given too: the umask does not narrow it.
      {077, rw | fs::perms::group_read}, {0, rw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.umask << " " << static_cast<unsigned>(c.mode));
    const fs::path file = dir_ / "backup.json";
    const mode_t before = ::umask(c.umask);
    WriteFileAtomically(file, "{}\n", c.mode);
    ::umask(before);
    EXPECT_EQ(fs::symlink_status(file).permissions(), c.mode);
    EXPECT_EQ(Bytes(file), "{}\n");
  }
  // A read-only file is replaced as well.
  WriteFileAtomically(dir_ / "backup.json", "[]", rw);
  EXPECT_EQ(Bytes(dir_ / "backup.json"), "[]");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"backup.json"});
}

TEST_F(FilesTest, AFailedWriteNamesTheFileAndLeavesNoTemporaryFile) {
  // A folder at the target's name fails the rename for root too.
  fs::create_directories(dir_ / "taken" / "inside");
  try {
    WriteFileAtomically(dir_ / "taken", "x", fs::perms::owner_read | fs::perms::owner_write);
    ADD_FAILURE() << "written";
  } catch (const CFormatError& e) {
    EXPECT_NE(std::string(e.what()).find((dir_ / "taken").string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::strerror(EISDIR)), std::string::npos) << e.what();
  }
  EXPECT_EQ(Names(dir_), std::set<std::string>{"taken"});
  EXPECT_THROW(WriteFileAtomically(dir_ / "missing" / "x", "x", fs::perms::owner_read), CFormatError);
  if (geteuid() != 0) {  // root writes anywhere
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(WriteFileAtomically(dir_ / "x", "x", fs::perms::owner_read), CFormatError);
    fs::permissions(dir_, fs::perms::owner_all);
  }
  EXPECT_EQ(Names(dir_), std::set<std::string>{"taken"});
}

TEST_F(FilesTest, TemporaryFilesHaveNamesNoOneCanGuessOrMistake) {
  const fs::path target = dir_ / "phonebook.csv";
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    const TemporaryFile made = CreateTemporaryBeside(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_GE(made.fd, 0) << std::strerror(made.error);
    ::close(made.fd);
    EXPECT_EQ(made.path.parent_path(), dir_);
    EXPECT_TRUE(IsTemporaryFileName(made.path.filename().string())) << made.path;
    EXPECT_EQ(made.path.filename().string().rfind(".phonebook.csv.~", 0), 0u) << made.path;
    names.insert(made.path.filename().string());
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(Names(dir_), names);

  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".phonebook.csv.~0123456789abcdef", true},
      {"phonebook.csv.~89abcdef", true},   // the engine's older name
      {".backup.json.12345", true},        // the older name of the format library
      {"phonebook.csv", false},
      {"backup.json", false},
      {"Meeting_ Friday.WAV", false},
      {".phonebook.csv.~0123456789abcdeg", false},
      {"phonebook.csv.~89abcde", false},
      {".backup.json.", false},
      {"notes.txt.~", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
}

// Hostile things in a backup file's place are refused at once, named with what they are; a FIFO
// is never waited on.
TEST_F(FilesTest, OnlyARegularFileIsRead) {
  const fs::path good = dir_ / "good.csv";
  WriteFileAtomically(good, EncodeBackupFile({Record{200, "PIT_CONTACT", {{202, u"Ann"}}}}), fs::perms::owner_read);
  ASSERT_EQ(::mkfifo((dir_ / "fifo.csv").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "null.csv");
  fs::create_symlink(good, dir_ / "link.csv");
  fs::create_directory(dir_ / "folder.csv");
  const struct {
    const char* name;
    const char* reason;
    int error;
  } cases[] = {
      {"fifo.csv", "it is a FIFO", EACCES},
      {"null.csv", "it is a symbolic link", ELOOP},
      {"link.csv", "it is a symbolic link", ELOOP},
      {"folder.csv", "it is a directory", EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenedFile opened = OpenRegularFile(dir_ / c.name);
    EXPECT_EQ(opened.fd, -1);
    EXPECT_EQ(opened.error, c.error);
    EXPECT_EQ(opened.Reason(), c.reason);
    try {
      ReadBackupFile(dir_ / c.name);
      ADD_FAILURE() << "read";
    } catch (const CFormatError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read " + (dir_ / c.name).string() + ": " + c.reason);
    }
  }
  EXPECT_EQ(OpenRegularFile(dir_ / "none.csv").Reason(), std::strerror(ENOENT));
  // The device itself, not through a link.
  EXPECT_EQ(OpenRegularFile("/dev/null").Reason(), "it is a device");
  ASSERT_EQ(ReadBackupFile(good).size(), 1u);
  EXPECT_EQ(ReadBackupFile(good)[0].Text(202), u"Ann");
}

// The reader goes a block at a time: a line across block boundaries, an odd byte at the end and a
// line far longer than a block read as one.
TEST_F(FilesTest, LinesAcrossBlocksReadWhole) {
  const std::u16string name(200000, u'n');
  Record record{200, "PIT_CONTACT", {}};
  record.AddText(202, name);
  const fs::path file = dir_ / "long.csv";
  WriteFileAtomically(file, EncodeBackupFile({record, record}) + "\x01", fs::perms::owner_read | fs::perms::owner_write);
  const std::vector<Record> read = ReadBackupFile(file);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].Text(202), name);
  std::ofstream(dir_ / "one.csv", std::ios::binary) << "\xFF";
  EXPECT_THROW(ReadBackupFile(dir_ / "one.csv"), CFormatError);
}

}  // namespace
}  // namespace tslformat

/*
 * Drives the backup folder code against a real folder tree: locks, staged replacement, leftovers
 * of killed runs, and guarded reads. A new folder under /tmp holds the backup folder "B", and what
 * the code makes for a staged backup appears beside it. The usual path is a CFolderLock on the
 * folder, a CStagedBackup built on that lock, changes made in its WorkDir, then Commit or
 * destruction without it. Modes, inode numbers and the names left beside the folder tell a linked,
 * swapped or discarded folder from a copied one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tslctl/BackupFolder.h"
#include "tslctl/Failure.h"
#include "tslctl/Sha256.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace tslctl {
namespace {

// Gives a test top_, a folder of its own, with the backup folder dir_ as its sole entry, so that
// any other name found there was made by the test or by the code under test.
class BackupFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and top_ may
    // be read from it only after the call.
    char pattern[] = "/tmp/tslctl_folder_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    top_ = pattern;
    dir_ = top_ / "B";
    fs::create_directory(dir_);
  }
  // Gives the owner full access to every folder before removing the tree, since a folder left at
  // 0500 would not let its files be deleted. The iterator yields a folder before it descends into
  // it, so the mode is set in time.
  void TearDown() override {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(top_, error)) {
      // Both is_directory and permissions follow links; without the symlink test a link could
      // change the mode of a folder outside the tree.
      if (entry.is_directory(error) && !entry.is_symlink(error)) fs::permissions(entry.path(), fs::perms::owner_all, error);
    }
    fs::remove_all(top_, error);
  }
  // Opening truncates a file that exists and keeps its inode, so a write to a hard-linked file
  // shows under its other names too. The staging tests therefore write a new name and rename it,
  // or remove the old name first.
  void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Uses lstat, so a link reports its own mode. The mask drops the file type but keeps the setuid,
  // setgid and sticky bits: a folder's 040700 becomes 0700.
  static mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // Equal inode numbers show that two names are one file, which equal contents would not.
  static ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
  }
  // Tells which folder a descriptor is open on, whatever name that folder has by now.
  static ino_t InodeOf(int fd) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    return st.st_ino;
  }
  // The names beside dir_ (the staging folders a backup makes there).
  std::vector<std::string> Beside() const {
    // The order of directory_iterator is unspecified, so the result suits a test for emptiness,
    // not a comparison with a list.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(top_)) {
      if (entry.path() != dir_) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path top_;
  fs::path dir_;
};

// Folders tslctl makes are the owner's alone whatever the umask; one that was there keeps its mode.
TEST_F(BackupFolderTest, MadeFoldersAre0700WhateverTheUmask) {
  // Under 0277 a plain mkdir with 0700 would give 0500, and the next level could not be made
  // inside it, so the mode must be set apart from the umask. The folder names carry the mask in
  // decimal: u18, u0 and u191.
  for (const mode_t mask : {mode_t(022), mode_t(0), mode_t(0277)}) {
    // The umask belongs to the whole process, so it is put back straight after the call, before
    // anything else makes files.
    const mode_t before = ::umask(mask);
    const fs::path made = top_ / ("u" + std::to_string(mask)) / "x" / "y";
    const fs::path topmost = MakePrivateFolders(made);
    ::umask(before);
    // The result is the topmost folder that had to be made; top_ was there already.
    EXPECT_EQ(topmost, top_ / ("u" + std::to_string(mask))) << mask;
    for (const fs::path& p : {made, made.parent_path(), made.parent_path().parent_path()}) {
      EXPECT_EQ(ModeOf(p), 0700u) << p << " umask " << mask;
    }
  }
  fs::permissions(dir_, fs::perms(0755));
  // Nothing had to be made, which the empty path says.
  EXPECT_EQ(MakePrivateFolders(dir_), fs::path());
  EXPECT_EQ(ModeOf(dir_), 0755u);
  Write(top_ / "file", "x");
  EXPECT_THROW(MakePrivateFolders(top_ / "file" / "sub"), CFailure);
}

TEST_F(BackupFolderTest, OneWriterOrManyReadersAndTheRefusalNamesTheHolder) {
  {
    const CFolderLock first(dir_, FolderAccess::Read, 0ms);
    const CFolderLock second(dir_, FolderAccess::Read, 0ms);  // readers share
    try {
      // The writer gives up after 30 ms and throws. All holders live in this one process, so the
      // lock has to tell holders apart, not processes.
      const CFolderLock writer(dir_, FolderAccess::Write, 30ms);
      ADD_FAILURE() << "a writer got the folder while two readers held it";
    } catch (const CFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(dir_.string() + " is being read by"), std::string::npos) << failure.what();
    }
  }
  // The readers were released at the end of the block above, so a wait of 0 ms is enough.
  const CFolderLock writer(dir_, FolderAccess::Write, 0ms);
  for (const FolderAccess access : {FolderAccess::Read, FolderAccess::Write}) {
    try {
      const CFolderLock other(dir_, access, 30ms);
      ADD_FAILURE() << "two runs held the folder while one wrote it";
    } catch (const CFailure& failure) {
      const std::string text = failure.what();
      EXPECT_NE(text.find(dir_.string() + " is being written by"), std::string::npos) << text;
      // The holder is this same process, hence its own pid; the 30 ms is the time the refused run
      // waited.
      EXPECT_NE(text.find("pid " + std::to_string(getpid())), std::string::npos) << text;
      EXPECT_NE(text.find("30 ms"), std::string::npos) << text;
    }
  }
  try {
    const CFolderLock missing(top_ / "none", FolderAccess::Read, 0ms);
    ADD_FAILURE();
  } catch (const CFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), "no folder " + (top_ / "none").string());
  }
}

// A folder given as a link is locked and staged as the folder it leads to; the link stays a link.
TEST_F(BackupFolderTest, ALinkToTheFolderIsFollowedForTheFolderItself) {
  fs::create_directory_symlink(dir_, top_ / "link");
  Write(dir_ / "phonebook.csv", "old");
  CFolderLock lock(top_ / "link", FolderAccess::Write, 0ms);
  EXPECT_EQ(lock.RealPath(), dir_);
  CStagedBackup staged(lock);
  ASSERT_TRUE(staged.Staged()) << staged.InPlaceReason();
  EXPECT_EQ(staged.WorkDir().parent_path(), top_);
  // The rename puts a new file under the old name. Writing to phonebook.csv itself would reach the
  // file that the old folder still holds by its hard link.
  Write(staged.WorkDir() / "phonebook.csv.new", "new");
  fs::rename(staged.WorkDir() / "phonebook.csv.new", staged.WorkDir() / "phonebook.csv");
  staged.Commit();
  EXPECT_TRUE(fs::is_symlink(top_ / "link"));
  EXPECT_EQ(Read(top_ / "link" / "phonebook.csv"), "new");
}

TEST_F(BackupFolderTest, ModeWarningNamesAFolderOthersMayRead) {
  fs::permissions(dir_, fs::perms(0755));
  // The temporary lock ends with the full expression, so the next check can take the write lock
  // without waiting.
  EXPECT_EQ(CFolderLock(dir_, FolderAccess::Write, 0ms).OthersMayReadWarning(),
            "tslctl: warning: " + dir_.string() + " can be read by other users (mode 0755)");
  fs::permissions(dir_, fs::perms(0700));
  EXPECT_EQ(CFolderLock(dir_, FolderAccess::Write, 0ms).OthersMayReadWarning(), "");
}

// The new backup is written beside the folder with links to what it keeps, and swapped in whole:
// until Commit the folder is as it was, afterwards it is the new one with the folder's mode.
TEST_F(BackupFolderTest, StagedBackupReplacesTheFolderWholeOnCommitOnly) {
  Write(dir_ / "phonebook.csv", "old contacts");
  Write(dir_ / "Memo.WAV", "RIFF old");
  Write(dir_ / "backup.json", "{}");
  // A rename needs write access to the folder, not to the file it replaces, so a read-only file
  // must not stop the backup.
  fs::permissions(dir_ / "phonebook.csv", fs::perms(0444));
  fs::create_symlink("../elsewhere", dir_ / "link");
  // 0750 differs from the staging folder's 0700, so the check after Commit shows that the old
  // folder's mode was carried over.
  fs::permissions(dir_, fs::perms(0750));
  const ino_t memo = InodeOf(dir_ / "Memo.WAV");
  {
    CFolderLock lock(dir_, FolderAccess::Write, 0ms);
    CStagedBackup staged(lock);
    ASSERT_TRUE(staged.Staged()) << staged.InPlaceReason();
    const fs::path work = staged.WorkDir();
    EXPECT_NE(work, dir_);
    EXPECT_EQ(ModeOf(work), 0700u);
    EXPECT_EQ(InodeOf(work / "Memo.WAV"), memo);  // linked, not copied
    // The link's target does not exist, so it can be kept only by making the link again, not by
    // following it.
    EXPECT_TRUE(fs::is_symlink(work / "link"));
    Write(work / "phonebook.csv.~0000abcd", "new contacts");
    fs::rename(work / "phonebook.csv.~0000abcd", work / "phonebook.csv");
    Write(work / "Memo1.WAV", "RIFF new");
    // Takes away one name of the shared file; the old folder's own name for it must remain until
    // Commit.
    fs::remove(work / "Memo.WAV");
    EXPECT_EQ(Read(dir_ / "phonebook.csv"), "old contacts");
    EXPECT_TRUE(fs::exists(dir_ / "Memo.WAV"));
    staged.Commit();
    // After the swap the staging name is gone, and WorkDir names the folder itself.
    EXPECT_EQ(staged.WorkDir(), dir_);
    // The lock moved with the name: another writer still finds the folder taken.
    EXPECT_EQ(InodeOf(lock.Fd()), InodeOf(dir_));
    EXPECT_THROW(CFolderLock(dir_, FolderAccess::Write, 0ms), CFailure);
  }
  EXPECT_EQ(Read(dir_ / "phonebook.csv"), "new contacts");
  EXPECT_EQ(Read(dir_ / "Memo1.WAV"), "RIFF new");
  EXPECT_FALSE(fs::exists(dir_ / "Memo.WAV"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(ModeOf(dir_), 0750u);
  // Neither the staging folder nor the old folder that was swapped out may stay behind.
  EXPECT_TRUE(Beside().empty());

  {
    CFolderLock lock(dir_, FolderAccess::Write, 0ms);
    // This one goes out of scope without Commit, which must discard the staging folder and leave
    // dir_ as it was.
    CStagedBackup staged(lock);
    ASSERT_TRUE(staged.Staged());
    // Files there are replaced, never written over: they are the earlier backup's too.
    Write(staged.WorkDir() / "phonebook.csv.~0000abcd", "abandoned");
    fs::rename(staged.WorkDir() / "phonebook.csv.~0000abcd", staged.WorkDir() / "phonebook.csv");
  }
  EXPECT_EQ(Read(dir_ / "phonebook.csv"), "new contacts");
  EXPECT_TRUE(Beside().empty());
}

// A run waiting for the folder while a backup swaps it gets the new folder, not the old one it
// first opened, and only once the backup is done.
TEST_F(BackupFolderTest, ARunWaitingDuringTheSwapLocksTheNewFolder) {
  Write(dir_ / "phonebook.csv", "old");
  // Held by pointer so that it can be released at a chosen moment, after the CStagedBackup built
  // on it is gone.
  auto lock = std::make_unique<CFolderLock>(dir_, FolderAccess::Write, 0ms);
  const ino_t before = InodeOf(dir_);
  ino_t waited = 0;
  std::string seen;
  // Whether the thread first opens the folder before or after the swap is left open; the results
  // hold either way. It writes waited and seen, which are read only after join.
  std::thread reader([&] {
    const CFolderLock second(dir_, FolderAccess::Read, 10s);
    waited = InodeOf(second.Fd());
    seen = Read(dir_ / "phonebook.csv");
  });
  {
    CStagedBackup staged(*lock);
    ASSERT_TRUE(staged.Staged());
    // Removing the name first breaks the hard link, so that the write below leaves the old
    // folder's file alone.
    fs::remove(staged.WorkDir() / "phonebook.csv");
    Write(staged.WorkDir() / "phonebook.csv", "new");
    staged.Commit();
  }
  const ino_t after = InodeOf(dir_);
  // Must come before join: the reader waits for this lock, and would run into its 10 s limit if it
  // were still held.
  lock.reset();
  reader.join();
  EXPECT_NE(before, after);
  EXPECT_EQ(waited, after);
  EXPECT_EQ(seen, "new");
}

// A folder cannot be hard-linked, so one with a subfolder is not staged. WorkDir is then dir_
// itself, the reason names the subfolder, and Commit may still be called.
TEST_F(BackupFolderTest, AFolderHoldingAFolderIsWrittenInPlace) {
  fs::create_directory(dir_ / "sub");
  Write(dir_ / "phonebook.csv", "old");
  CFolderLock lock(dir_, FolderAccess::Write, 0ms);
  CStagedBackup staged(lock);
  EXPECT_FALSE(staged.Staged());
  EXPECT_EQ(staged.WorkDir(), dir_);
  EXPECT_NE(staged.InPlaceReason().find("holds a folder, sub"), std::string::npos) << staged.InPlaceReason();
  EXPECT_TRUE(Beside().empty());
  staged.Commit();
  EXPECT_EQ(Read(dir_ / "phonebook.csv"), "old");
}

TEST_F(BackupFolderTest, TemporaryNames) {
  // Two shapes count: a file name with ".~" and eight hex digits after it, and a file name with a
  // dot before it and a number or ".~" with sixteen hex digits after it.
  for (const char* name : {"phonebook.csv.~0123abcd", "messages.partial.csv.~ffffffff", ".backup.json.4711",
                           ".backup.json.~0123456789abcdef", ".phonebook.csv.4711",
                           ".Memo 1.WAV.~0123456789abcdef"}) {
    EXPECT_TRUE(IsTemporaryName(name)) << name;
  }
  // Near misses that must survive a cleanup: no suffix after the last dot, seven digits instead of
  // eight, a "g" among the hex digits, and a user's own hidden file.
  for (const char* name : {"phonebook.csv", "backup.json", ".backup.json.", "phonebook.csv.~0123abc",
                           "phonebook.csv.~0123abcg", "Memo.WAV", ".hidden", "csv.1", "notes.csv.txt"}) {
    EXPECT_FALSE(IsTemporaryName(name)) << name;
  }
}

// What killed runs left is named (under any lock) and removed (under a writer's), but never a
// staging folder a live run holds, nor files that are no temporaries.
TEST_F(BackupFolderTest, LeftoversOfKilledRunsAreNamedAndRemoved) {
  Write(dir_ / "phonebook.csv", "kept");
  Write(dir_ / "phonebook.csv.~0123abcd", "half");
  Write(dir_ / ".backup.json.4711", "half");
  Write(dir_ / ".hidden", "kept");
  fs::create_directory(top_ / ".B.tslctl-aaaaaa");
  Write(top_ / ".B.tslctl-aaaaaa" / "phonebook.csv", "stale");
  // Without write access to this folder its file cannot be deleted, so the removal has to restore
  // the mode first.
  fs::permissions(top_ / ".B.tslctl-aaaaaa", fs::perms(0500));
  fs::create_directory(top_ / ".B.tslctl-bbbbbb");  // a live run's
  fs::create_directory(top_ / ".C.tslctl-cccccc");  // another folder's
  const int live = ::open((top_ / ".B.tslctl-bbbbbb").c_str(), O_RDONLY | O_DIRECTORY);
  // The lock on the open folder is what marks a run as live; it lasts until the descriptor is
  // closed at the end of the test.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  const std::vector<fs::path> expected = {top_ / ".B.tslctl-aaaaaa", dir_ / ".backup.json.4711",
                                          dir_ / "phonebook.csv.~0123abcd"};
  const auto sorted = [](std::vector<fs::path> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  // The temporary lock lives until the call is done, and is free again for the next statement.
  EXPECT_EQ(sorted(Leftovers(CFolderLock(dir_, FolderAccess::Read, 0ms))), expected);
  {
    const CFolderLock reader(dir_, FolderAccess::Read, 0ms);
    // Asking for a removal under a reader's lock is a caller's mistake, so it is a logic_error and
    // not a CFailure.
    EXPECT_THROW(RemoveLeftovers(reader), std::logic_error);
  }
  EXPECT_EQ(sorted(RemoveLeftovers(CFolderLock(dir_, FolderAccess::Write, 0ms))), expected);
  for (const fs::path& path : expected) EXPECT_FALSE(fs::exists(path)) << path;
  for (const fs::path& path : {dir_ / "phonebook.csv", dir_ / ".hidden", top_ / ".B.tslctl-bbbbbb", top_ / ".C.tslctl-cccccc"}) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
  ::close(live);
}

// Files read from a backup folder are regular files inside it: links, FIFOs, devices and folders
// are refused on the opened descriptor, without hanging on a FIFO.
TEST_F(BackupFolderTest, ReadsTakeOnlyRegularFilesInsideTheFolder) {
  Write(top_ / "outside.txt", "secret");
  Write(dir_ / "phonebook.csv", "contacts");
  fs::create_symlink("../outside.txt", dir_ / "out.csv");
  fs::create_symlink("phonebook.csv", dir_ / "in.csv");
  fs::create_symlink("/dev/null", dir_ / "null.csv");
  // Opening a FIFO for reading blocks while nobody writes to it, so a plain open would hang the
  // test here.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.csv").c_str(), 0600), 0);
  fs::create_directory(dir_ / "sub.csv");
  const struct {
    const char* name;
    const char* problem;  // "" for a file that is read
  } cases[] = {
      {"phonebook.csv", ""},
      {"out.csv", "it is a symbolic link, not a regular file"},
      {"in.csv", "it is a symbolic link, not a regular file"},
      {"null.csv", "it is a symbolic link, not a regular file"},
      {"fifo.csv", "it is a FIFO, not a regular file"},
      {"sub.csv", "it is a directory, not a regular file"},
      {"none.csv", "it is missing"},
      {"../outside.txt", "is no file name inside the folder"},
  };
  for (const auto& c : cases) {
    // The three ways to a file, ProblemReading, DigestFile and CFolderFile, must accept and refuse
    // the same names, the first two with the same words.
    const std::string problem = ProblemReading(dir_, c.name);
    FileDigest digest;
    std::string digestProblem;
    const bool digested = DigestFile(dir_, c.name, digest, digestProblem);
    const CFolderFile file(dir_, c.name);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << c.name;
      EXPECT_TRUE(digested) << c.name << ": " << digestProblem;
      EXPECT_EQ(digest.sha256, Sha256Hex("contacts"));
      EXPECT_TRUE(file);
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
      EXPECT_FALSE(digested) << c.name;
      EXPECT_EQ(digestProblem, problem) << c.name;
      EXPECT_FALSE(file) << c.name;
      // Missing is kept apart from the other refusals: a link or FIFO of that name is there,
      // though it is not read.
      EXPECT_EQ(file.Missing(), std::string(c.name) == "none.csv") << c.name;
    }
  }
  // The path form refuses the same way.
  FileDigest digest;
  EXPECT_FALSE(DigestFile(dir_ / "fifo.csv", digest));
  EXPECT_TRUE(DigestFile(dir_ / "phonebook.csv", digest));
  EXPECT_TRUE(CFolderFile(top_ / "none", "backup.json").Missing());
}

// The limit is inclusive: 100 bytes are refused at 99 and read at 100. The refusal states the
// file's size.
TEST_F(BackupFolderTest, ReadAllKeepsToItsLimit) {
  Write(dir_ / "backup.json", std::string(100, 'x'));
  std::string bytes;
  CFolderFile file(dir_, "backup.json");
  EXPECT_FALSE(file.ReadAll(bytes, 99));
  EXPECT_NE(file.Problem().find("100 bytes"), std::string::npos) << file.Problem();
  CFolderFile again(dir_, "backup.json");
  ASSERT_TRUE(again.ReadAll(bytes, 100)) << again.Problem();
  EXPECT_EQ(bytes, std::string(100, 'x'));
}

}  // namespace
}  // namespace tslctl

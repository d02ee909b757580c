/*
 * Tests the Win32-style file functions on a POSIX file system: attributes, deleting, moving,
 * creating directories, wildcard searches and path splitting. The fixture gives each of its tests
 * a fresh temporary directory, and the tests compare both the return value and the code left by
 * GetLastError. That code is state shared between calls, so it must be read straight after the
 * call it belongs to. A search runs from FindFirstFileA through FindNextFileA to FindClose, and
 * the handle is valid only in between. The errno mapping and path splitting tests need no
 * directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Owns one temporary directory per test; Path, Write and Find all take names relative to it.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and dir_ is
    // set only once the directory exists.
    std::string templ = (fs::temp_directory_path() / "tsl-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    // Tests may leave entries without write permission, and a directory without it would keep its
    // content from being removed. The owner's rights are therefore restored before the tree is
    // deleted.
    for (const auto& e : fs::recursive_directory_iterator(dir_, ec)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& content = "") const {
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before Write returns.
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  // Collects the names in the order the search delivers them, so callers check the sorting as well
  // as the matches. An empty result means that the search did not start; FindFailures checks the
  // codes for that case.
  std::vector<std::string> Find(const std::string& pattern) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(Path(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first match, so the name is stored before the next
    // one is asked for.
    do names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // Read before FindClose, so that closing cannot change the code that ended the loop.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }

  std::string dir_;
};

TEST(ErrnoMapping, FileFailuresGiveThePlatformCodes) {
  // Different errno values may give one code: EACCES, EPERM and EROFS all mean access denied. EDOM
  // stands for an errno with no file meaning and gets the general failure.
  const struct {
    int err;
    DWORD code;
  } cases[] = {
      {0, ERROR_SUCCESS},          {ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED}, {EPERM, ERROR_ACCESS_DENIED},  {EROFS, ERROR_ACCESS_DENIED},
      {ENOSPC, ERROR_DISK_FULL},   {EEXIST, ERROR_FILE_EXISTS},     {EXDEV, ERROR_NOT_SAME_DEVICE},
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENOTEMPTY, ERROR_DIR_NOT_EMPTY}, {EDOM, ERROR_GEN_FAILURE},
  };
  for (const auto& c : cases) EXPECT_EQ(Win32FromErrno(c.err), c.code) << c.err;
}

TEST_F(FilesTest, FailuresSetTheLastError) {
  Write("present");
  // A missing last component is "file not found", while a missing or unusable directory before it
  // is "path not found".
  const struct {
    std::string path;
    DWORD code;
  } cases[] = {
      {Path("missing"), ERROR_FILE_NOT_FOUND},
      {Path("nodir/missing"), ERROR_PATH_NOT_FOUND},
      {Path("present/below"), ERROR_PATH_NOT_FOUND},  // a file used as a directory
  };
  for (const auto& c : cases) {
    // The code is reset before each call, so a value left by the previous call cannot satisfy the
    // next check.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA(c.path.c_str()), INVALID_FILE_ATTRIBUTES) << c.path;
    EXPECT_EQ(GetLastError(), c.code) << c.path;
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA(c.path.c_str())) << c.path;
    EXPECT_EQ(GetLastError(), c.code) << c.path;
    SetLastError(0);
    EXPECT_FALSE(SetFileAttributesA(c.path.c_str(), FILE_ATTRIBUTE_NORMAL)) << c.path;
    EXPECT_EQ(GetLastError(), c.code) << c.path;
  }
  SetLastError(0);
  EXPECT_FALSE(CreateDirectoryA(Path("nodir/sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The existing entry is a plain file, yet the code is ERROR_ALREADY_EXISTS, not the
  // ERROR_FILE_EXISTS that the general errno mapping gives for EEXIST.
  EXPECT_FALSE(CreateDirectoryA(Path("present").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(FilesTest, NoPermissionIsAccessDenied) {
  std::string target = Path("locked/sub");
  ASSERT_TRUE(CreateDirectoryA(Path("locked").c_str()));
  // Mode 0500 lets the owner list and enter the directory but not create anything in it.
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0500), 0);
  if (::geteuid() == 0) {
    // Permissions do not bind root; the kernel's own file system refuses it a new directory.
    target = "/sys/tsl-permission-probe";
    // Tries the directory with the plain system call first. If it can be created, or fails for a
    // reason other than permission, this system offers no refusal to test and the test is skipped.
    bool made = ::mkdir(target.c_str(), 0777) == 0;
    if (made) ::rmdir(target.c_str());
    if (made || (errno != EPERM && errno != EACCES && errno != EROFS)) GTEST_SKIP() << "no refused directory for root";
  }
  EXPECT_FALSE(CreateDirectoryA(target.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, AttributesRoundTrip) {
  Write("file", "12345");
  std::string file = Path("file");
  EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_READONLY);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Read-only is stored as the absence of write permission for owner, group and others alike.
  EXPECT_EQ(st.st_mode & 0222, 0u);

  // A read-only file is neither deleted nor replaced, as on the platform.
  EXPECT_FALSE(DeleteFileA(file.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  Write("other", "new");
  // A POSIX rename asks for write permission on the directory, not on the file being replaced. The
  // refusal therefore has to come from looking at the target's own attribute.
  EXPECT_FALSE(MoveFileExA(Path("other").c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Only the owner's write bit is required to come back; the check leaves open whether group and
  // others regain theirs.
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(DeleteFileA(file.c_str()));
  EXPECT_FALSE(fs::exists(file));

  ASSERT_TRUE(CreateDirectoryA(Path("d").c_str()));
  EXPECT_EQ(GetFileAttributesA(Path("d").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(SetFileAttributesA(Path("d").c_str(), FILE_ATTRIBUTE_READONLY));
  // On a directory the read-only flag is added to the directory flag, whereas a plain file reports
  // READONLY alone and NORMAL only when nothing else applies.
  EXPECT_EQ(GetFileAttributesA(Path("d").c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
}

TEST_F(FilesTest, MoveReplacesOnlyWhenAsked) {
  Write("a", "first");
  Write("b", "second");
  EXPECT_FALSE(MoveFileExA(Path("a").c_str(), Path("b").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Succeeds only because the refused move before it left the source in place.
  EXPECT_TRUE(MoveFileExA(Path("a").c_str(), Path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(fs::exists(Path("a")));
  std::ifstream in(Path("b"));
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "first");
  EXPECT_FALSE(MoveFileExA(Path("a").c_str(), Path("c").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, FindMatchesWildcardsWithoutCaseInSortedOrder) {
  // The names mix upper and lower case, a leading dot, a double extension and no extension, so the
  // matching and sorting rules show up in the cases below.
  for (const char* name : {"b.wav", "A.WAV", "c.wav.txt", "readme", "x.csv", ".h.wav", "Memo1.WAV", "memo10.wav"}) {
    Write(name, "12345");
  }
  ASSERT_TRUE(CreateDirectoryA(Path("sub.WAV").c_str()));
  // "*.*" also matches names without a dot, and "readme.*" matches "readme" itself, but "?" must
  // consume one character, so "x.csv?" finds nothing. Directories are found like files. Sorting
  // ignores case, and "Memo1.WAV" precedes "memo10.wav" because '.' sorts before '0'.
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.WAV", {".h.wav", "A.WAV", "b.wav", "Memo1.WAV", "memo10.wav", "sub.WAV"}},
      {"?.wav", {"A.WAV", "b.wav"}},
      {"memo?.wav", {"Memo1.WAV"}},
      {"memo*.wav", {"Memo1.WAV", "memo10.wav"}},
      {"*.*", {".h.wav", "A.WAV", "b.wav", "c.wav.txt", "Memo1.WAV", "memo10.wav", "readme", "sub.WAV", "x.csv"}},
      {"readme.*", {"readme"}},
      {"*e*", {"Memo1.WAV", "memo10.wav", "readme"}},
      {"X.CSV", {"x.csv"}},
      {"x.csv?", {}},
      {"*.mp3", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;

  WIN32_FIND_DATAA data;
  // A name without wildcards is also looked up without regard to case, and the data holds the name
  // as stored on disk.
  HANDLE h = FindFirstFileA(Path("a.wav").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.cFileName, "A.WAV");
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(FindClose(h));
  h = FindFirstFileA(Path("sub.*").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(FindClose(h));
  // A second close is recognised and refused, so a closed handle must be known to be invalid.
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, FindFailures) {
  WIN32_FIND_DATAA data;
  // Wildcards are accepted only in the last component; one in the directory part makes the name
  // invalid. An empty pattern counts as a missing path, not as a missing file.
  const struct {
    std::string pattern;
    DWORD code;
  } cases[] = {
      {Path("*.mp3"), ERROR_FILE_NOT_FOUND},
      {Path("missing/*.wav"), ERROR_PATH_NOT_FOUND},
      {Path("*/x.wav"), ERROR_INVALID_NAME},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindFirstFileA(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE) << c.pattern;
    EXPECT_EQ(GetLastError(), c.code) << c.pattern;
  }
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, DeletingWhileSearchingSkipsTheVanishedNames) {
  for (const char* name : {"1.wav", "2.wav", "3.wav"}) Write(name);
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(Path("*.wav").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.cFileName, "1.wav");
  // The deleted name lies between the one already returned and the next, so the search must notice
  // that it has gone and move on to "3.wav".
  ASSERT_TRUE(DeleteFileA(Path("2.wav").c_str()));
  ASSERT_TRUE(FindNextFileA(h, &data));
  EXPECT_EQ(data.cFileName, "3.wav");
  EXPECT_FALSE(FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  FindClose(h);
}

TEST(SplitPath, SplitsAndJoinsPaths) {
  // The directory keeps its trailing slash and the extension keeps its dot. Only the last dot of
  // the file name counts, so "a.b.c" splits into "a.b" and ".c", the dot in "dir.d" is ignored,
  // and ".profile" is all extension.
  const struct {
    const char* path;
    const char* dir;
    const char* fname;
    const char* ext;
  } cases[] = {
      {"/home/u/backup.csv", "/home/u/", "backup", ".csv"},
      {"backup.csv", "", "backup", ".csv"},
      {"/dir.d/file", "/dir.d/", "file", ""},
      {"/a/b/", "/a/b/", "", ""},
      {"rel/a.b.c", "rel/", "a.b", ".c"},
      {".profile", "", "", ".profile"},
      {"/", "/", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    // The drive starts as "x" to show that it is overwritten with an empty string, since these
    // paths have no drive.
    std::string drive = "x", dir, fname, ext;
    _splitpath(c.path, &drive, &dir, &fname, &ext);
    EXPECT_EQ(drive, "") << c.path;
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(fname, c.fname) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
    std::string joined;
    _makepath(&joined, drive.c_str(), dir.c_str(), fname.c_str(), ext.c_str());
    // The parts carry their own separators, so joining them must give back the exact input.
    EXPECT_EQ(joined, c.path);
  }
  std::string dir;
  // A null output is skipped, so a caller can ask for a single part.
  _splitpath("/x/y.z", nullptr, &dir, nullptr, nullptr);
  EXPECT_EQ(dir, "/x/");

  std::string path;
  // Joining adds the slash after the directory and the dot before the extension when they are
  // missing.
  _makepath(&path, "", "/a/b", "memo", "WAV");
  EXPECT_EQ(path, "/a/b/memo.WAV");
  // Null parts count as empty and bring no separator with them.
  _makepath(&path, nullptr, nullptr, "memo", nullptr);
  EXPECT_EQ(path, "memo");
}

}  // namespace

// The registry functions over a file in a fresh directory per test: results and Win32 codes,
// the cache, other processes, and failed writes.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/regfile.h"
#include "platform/registry.h"

namespace fs = std::filesystem;
using tsl::registry::ExportRegFile;
using tsl::registry::ImportRegFile;
using tsl::registry::LastLoadError;

namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\n";

// The binary mode keeps the bytes as they are on disk, so comparisons with an expected text are
// exact. A file that cannot be opened reads as an empty string and raises no error here.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// An existing file is truncated first. The stream is a temporary, so it is flushed and closed at
// the end of the statement, before the next registry call looks at the file.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs body in a child process; its result is the child's exit status (0 = success).
int InChild(const std::function<int()>& body) {
  // The child starts with a copy of the parent's memory, so a key handle captured by the body can
  // be used there. Changes the child makes in memory do not reach the parent; it can pass them on
  // through the file.
  const pid_t pid = fork();
  // _exit leaves out exit handlers, static destructors and the flushing of stdio buffers copied
  // from the parent. A plain return would let the child run on into the rest of the test program.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal maps to 100 plus the signal number, for example 109 for SIGKILL (9),
  // so a crash cannot be taken for 0 or for one of the small codes the bodies return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Each test gets its own directory and points the registry at it through TSL_REGISTRY, so tests do
// not see each other's keys. A test that changes path_ must also set the variable again, since the
// registry functions follow the variable and the helpers follow path_.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/tsl-registry-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/registry.reg";
    setenv("TSL_REGISTRY", path_.c_str(), 1);
  }
  void TearDown() override {
    // Some tests take the write permission from the directory. It must come back before
    // remove_all, which could not unlink the entries otherwise, and this also covers a test that
    // stopped early at a failed ASSERT.
    chmod(dir_.c_str(), 0700);
    fs::remove_all(dir_);
    unsetenv("TSL_REGISTRY");
  }

  // A failure is recorded with EXPECT, because ASSERT cannot be used in a function that returns a
  // value. The test therefore goes on with whatever handle it got, and the caller has to close it.
  static HKEY Create(HKEY parent, const char* subKey) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(parent, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  // The length passed includes the terminating NUL that c_str() provides, so "hello" is stored as
  // 6 bytes. Query relies on this when it drops the last byte.
  static LONG SetString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
  }
  static LONG SetDword(HKEY key, const char* name, DWORD number) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
  }
  // The value's text, or "<error N>".
  static std::string Query(HKEY key, const char* name) {
    // Values up to 256 bytes with their NUL fit; a longer one comes back as "<error 234>",
    // ERROR_MORE_DATA. The check for size 0 keeps size - 1 from wrapping around on a value without
    // data.
    char buffer[256];
    DWORD size = sizeof buffer;
    const LONG r = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    return r == ERROR_SUCCESS ? std::string(buffer, size ? size - 1 : 0) : "<error " + std::to_string(r) + ">";
  }
  // Lists whatever is in the directory besides the registry file and its lock, so that a failed
  // write can be shown to clean up after itself. It compares with the default names, so it fits
  // tests that leave path_ as SetUp made it.
  std::vector<std::string> LeftoverTemps() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "registry.reg" && name != "registry.reg.lock") names.push_back(name);
    }
    return names;
  }
  // Points the registry at a copy of its file, so that what follows reads the file afresh.
  void ReadBackFromDisk() {
    // The counter gives each copy a new name: copy_file throws if its target exists, and a path
    // used before could still be known to the cache.
    const std::string copy = dir_ + "/copy" + std::to_string(++copies_) + ".reg";
    fs::copy_file(path_, copy);
    path_ = copy;
    setenv("TSL_REGISTRY", path_.c_str(), 1);
  }

  std::string dir_, path_;
  int copies_ = 0;
};

TEST_F(Registry, ValuesOfEveryTypeAreKeptOnDisk) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // The data is chosen to be hard on a line-based text format: a newline inside a string, a quote
  // and a backslash, the UTF-8 sequences C3 A9 and E2 82 AC, NULs inside a multi-string, and
  // values with no bytes at all.
  const std::vector<Case> cases = {
      {"sz", REG_SZ, {'c', 'a', 'f', 0xC3, 0xA9, 0}},
      {"sz with lines", REG_SZ, {'a', '\n', 'b', 0}},
      {"expand", REG_EXPAND_SZ, {'%', 'H', '%', 0}},
      {"multi", REG_MULTI_SZ, {'a', 0, 0xE2, 0x82, 0xAC, 0, 0}},
      {"binary", REG_BINARY, {0, 1, 0xFF, '"', '\\'}},
      {"empty binary", REG_BINARY, {}},
      {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"none", REG_NONE, {}},
  };
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Types");
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), ERROR_SUCCESS);
  ReadBackFromDisk();
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Types", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0, size = 64;
    // The buffer is larger than any case. The call sets size to the real length, and the resize
    // below cuts the buffer to it, so the comparison covers length and content together; for the
    // empty cases the vector must shrink to nothing.
    std::vector<BYTE> data(64);
    ASSERT_EQ(RegQueryValueExA(reopened, c.name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    data.resize(size);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
  }
  RegCloseKey(reopened);
  RegCloseKey(key);
}

TEST_F(Registry, QueryValueResults) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Q");
  ASSERT_EQ(SetString(key, "text", "hello"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, nullptr, "default"), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // A null buffer with a size pointer asks for the type and the needed size without reading data,
  // which is how a caller learns how much to allocate.
  EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);  // with its NUL

  char small[3] = {'x', 'x', 'x'};
  size = sizeof small;
  type = 0;
  // The 3 bytes offered are fewer than the 6 needed. The call fails but still reports the type and
  // the full size, so the caller can retry with a larger buffer.
  EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_SZ);

  char exact[6];
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size), ERROR_SUCCESS);
  EXPECT_STREQ(exact, "hello");

  // A buffer without a size is refused, since the call could not know how much it may write. With
  // both pointers null, as further down, it is a plain test for existence.
  EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);  // it exists
  // A null name and an empty name both mean the key's default value, which was set above through
  // the null name.
  EXPECT_EQ(Query(key, nullptr), "default");
  EXPECT_EQ(Query(key, ""), "default");
  // Null data with a length of 4 is refused. Null data with length 0 is a different matter: an
  // empty vector may pass exactly that for an empty value.
  EXPECT_EQ(RegSetValueExA(key, "bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(Registry, OpenAndCreateResults) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(fs::exists(path_)) << "reading creates no file";

  DWORD disposition = 0;
  // One call creates all three levels. The disposition speaks of the last key in the path.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  // The other spelling must find the existing keys, so the disposition is the proof that no second
  // "a\b" was made beside "A\B".
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  HKEY same = nullptr;  // relative to an open key, with an empty name, and with a trailing backslash
  EXPECT_EQ(RegOpenKeyExA(key, "C", 0, KEY_READ, &same), ERROR_SUCCESS);
  RegCloseKey(same);
  EXPECT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &same), ERROR_SUCCESS);
  RegCloseKey(same);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\A\\", 0, KEY_READ, &same), ERROR_SUCCESS);
  RegCloseKey(same);
  // An empty component at the start or in the middle of a path makes it malformed, which has its
  // own code, distinct from a well-formed path that finds nothing. A single backslash at the end
  // was accepted above.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "\\Software", 0, KEY_READ, &same), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\\\A", 0, KEY_READ, &same), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Software", 0, KEY_READ, &same), ERROR_FILE_NOT_FOUND)
      << "the roots are apart";
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirCase) {
  HKEY key = Create(HKEY_CLASSES_ROOT, "Quenda.TSLEngine\\CLSID");
  ASSERT_EQ(SetString(key, "ThreadingModel", "Both"), ERROR_SUCCESS);
  // The second write finds the value under its other spelling and replaces the data. The name
  // keeps its first spelling, which the enumeration and the file text below both confirm.
  ASSERT_EQ(SetString(key, "THREADINGMODEL", "Apartment"), ERROR_SUCCESS);
  HKEY other = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "QUENDA.tslengine\\clsid", 0, KEY_READ, &other), ERROR_SUCCESS);
  EXPECT_EQ(Query(other, "threadingmodel"), "Apartment");

  char name[64];
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumValueA(other, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "ThreadingModel");
  size = sizeof name;
  ASSERT_EQ(RegEnumKeyExA(HKEY_CLASSES_ROOT, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Quenda.TSLEngine");
  // The value line must follow its section heading directly, so this also checks that the key
  // carries the new data under the old name in the file itself.
  EXPECT_NE(ReadText(path_).find("[HKEY_CLASSES_ROOT\\Quenda.TSLEngine\\CLSID]\n\"ThreadingModel\"=\"Apartment\""),
            std::string::npos);
  RegCloseKey(other);
  RegCloseKey(key);
}

TEST_F(Registry, EnumeratesInNameOrder) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "E");
  for (const char* name : {"beta", "Alpha", "gamma"}) RegCloseKey(Create(key, name));
  ASSERT_EQ(SetDword(key, "b", 2), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "A", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, nullptr, 0), ERROR_SUCCESS);

  std::vector<std::string> keys;
  char name[16];
  DWORD size = sizeof name;
  // size goes in as the buffer's capacity and comes out as the name's length without the NUL. It
  // must be reset on every turn: after "Alpha" it holds 5, and "gamma" needs 6, so the loop would
  // end too early.
  for (DWORD i = 0; RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i, size = sizeof name) {
    EXPECT_EQ(size, std::strlen(name));
    keys.push_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 3, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  // On ERROR_MORE_DATA the size comes back with the NUL counted, here 6, while a successful call
  // reports the length without it, here 5.
  size = 5;  // "Alpha" needs 6 with its NUL
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);

  std::vector<std::pair<std::string, DWORD>> values;
  DWORD number = 0, dataSize = 4, type = 0;
  size = sizeof name;
  for (DWORD i = 0; RegEnumValueA(key, i, name, &size, nullptr, &type, reinterpret_cast<BYTE*>(&number),
                                  &dataSize) == ERROR_SUCCESS;
       ++i, size = sizeof name, dataSize = 4) {
    EXPECT_EQ(type, REG_DWORD);
    values.emplace_back(name, number);
  }
  // The default value takes part in the enumeration under an empty name and sorts ahead of the
  // named ones, although it was set last.
  EXPECT_EQ(values, (std::vector<std::pair<std::string, DWORD>>{{"", 0}, {"A", 1}, {"b", 2}}));
  RegCloseKey(key);
}

TEST_F(Registry, DeleteResults) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "D\\Parent\\Child");
  ASSERT_EQ(SetString(key, "v", "1"), ERROR_SUCCESS);
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "D\\Parent", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteValueA(key, "missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
  // Error 2 is ERROR_FILE_NOT_FOUND: the key is still there and the value is gone, unlike the 1018
  // of a deleted key further down.
  EXPECT_EQ(Query(key, "v"), "<error 2>");
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "D\\Parent"), ERROR_ACCESS_DENIED) << "it has a subkey";
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "D\\Nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED) << "a root stays";
  // The child is deleted through the parent's handle while key is still open on it, so an open
  // handle does not block the deletion.
  EXPECT_EQ(RegDeleteKeyA(parent, "child"), ERROR_SUCCESS);

  // The handle to the deleted key now fails every call but its close.
  EXPECT_EQ(Query(key, "v"), "<error 1018>");
  EXPECT_EQ(SetString(key, "v", "again"), ERROR_KEY_DELETED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &sub), ERROR_KEY_DELETED);
  char name[16];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // The nested keys under X would make RegDeleteKeyA refuse, as it did for D\Parent above;
  // RegDeleteTreeA takes them all in one call.
  RegCloseKey(Create(parent, "X\\Y\\Z"));
  ASSERT_EQ(SetString(parent, "kept?", "no"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(parent, "x"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(parent, "X", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTreeA(parent, "X"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(Create(parent, "Again"));
  // Without a subkey name the tree call empties the key it is given, values as well as subkeys.
  // The handle stays usable, and the key can still be opened by its path.
  EXPECT_EQ(RegDeleteTreeA(parent, nullptr), ERROR_SUCCESS);  // the contents, not the key
  EXPECT_EQ(Query(parent, "kept?"), "<error 2>");
  EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "D\\Parent", 0, KEY_READ, &sub), ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(parent);
}

TEST_F(Registry, HandleChecks) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "H");
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  HKEY bogus = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x1234));
  // Three ways to be invalid: a handle already closed, a number that was not handed out, and null.
  // No key is opened successfully after the close above, so the closed handle's value cannot have
  // been given to a new key.
  for (HKEY bad : {key, bogus, HKEY{}}) {
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(bad), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Query(bad, "v"), "<error 6>");
    EXPECT_EQ(SetString(bad, "v", "x"), ERROR_INVALID_HANDLE);
    HKEY sub = nullptr;
    EXPECT_EQ(RegOpenKeyExA(bad, "H", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
  }
  // Closing a predefined root reports success but has no effect, so the root can be written and
  // read right after.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
  EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, "root value", "still usable"), ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "root value"), "still usable");
}

TEST_F(Registry, FileIsStableAndCreatedWithItsDirectory) {
  // Neither a nor b exists yet, so the first write has to make the directories along with the
  // file.
  path_ = dir_ + "/a/b/registry.reg";
  setenv("TSL_REGISTRY", path_.c_str(), 1);
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Zeta");
  ASSERT_EQ(SetDword(key, "n", 10), ERROR_SUCCESS);
  RegCloseKey(key);
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\alpha"));
  // Sections are sorted without regard to case: alpha comes before Zeta, though Z (0x5A) is less
  // than a (0x61) in byte order. The parent Software gets a section of its own even without
  // values, and 10 is written as eight hex digits, 0000000a.
  const std::string expected = kHeader + "\n[HKEY_LOCAL_MACHINE\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\alpha]\n"
                                         "\n[HKEY_LOCAL_MACHINE\\Software\\Zeta]\n\"n\"=dword:0000000a\n";
  EXPECT_EQ(ReadText(path_), expected);
  // Adding a value and taking it away again must give the same bytes as before, with no empty
  // section left behind for the root.
  ASSERT_EQ(SetDword(HKEY_LOCAL_MACHINE, nullptr, 0), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueA(HKEY_LOCAL_MACHINE, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(ReadText(path_), expected);

  struct stat before, after;
  ASSERT_EQ(stat(path_.c_str(), &before), 0);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zeta", 0, KEY_READ, &key), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "n", 10), ERROR_SUCCESS);  // the same value again writes nothing
  RegCloseKey(key);
  ASSERT_EQ(stat(path_.c_str(), &after), 0);
  // The two checks complement each other: replacing the file would normally show as a new inode,
  // rewriting it in place as a new modification time.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(Registry, MalformedRegistryFileIsNeverOverwritten) {
  const std::string bad = kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=dword:xyz\n";
  WriteText(path_, bad);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key), ERROR_BADDB);
  // 1009 is ERROR_BADDB. The query reports the unreadable file and not a missing value, so a
  // caller cannot take a damaged registry for an empty one.
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "v"), "<error 1009>");
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, "v", "x"), ERROR_BADDB);
  EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, nullptr), ERROR_BADDB);
  const std::string import = dir_ + "/ok.reg";
  WriteText(import, kHeader + "[HKEY_LOCAL_MACHINE\\Other]\n");
  std::string message;
  // The imported file is well formed; the call fails because the registry it would be merged into
  // cannot be read. That is why the message names the registry file and equals LastLoadError.
  EXPECT_EQ(ImportRegFile(import, &message), ERROR_BADDB);
  EXPECT_EQ(ReadText(path_), bad);
  EXPECT_EQ(LastLoadError(), path_ + ", line 3: dword: needs 1 to 8 hex digits");
  EXPECT_EQ(message, LastLoadError());

  WriteText(path_, kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=dword:1\n");  // repaired by hand
  // The corrected file is picked up by the next call in the same process, and a load that succeeds
  // clears the stored error.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(LastLoadError(), "");
  RegCloseKey(key);
}

TEST_F(Registry, EmptyRegistryFileIsAnEmptyRegistry) {
  // A file of zero bytes is accepted even without the header line, so a lookup answers "not found"
  // and not ERROR_BADDB.
  WriteText(path_, "");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(LastLoadError(), "");
}

TEST_F(Registry, ImportMergesAndDeletes) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Quenda\\Keep");
  ASSERT_EQ(SetString(key, "mine", "stays"), ERROR_SUCCESS);
  RegCloseKey(key);
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Quenda\\Old\\Deep"));
  const std::string import = dir_ + "/models.reg";
  // A minus before the key path deletes that key with everything below it, and a minus in place of
  // the data deletes one value. The value "gone" does not exist in Keep, so this also shows that
  // deleting an absent value does not fail the import.
  WriteText(import, kHeader + "\n[-HKEY_LOCAL_MACHINE\\Software\\Quenda\\Old]\n\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Quenda\\Quenda Zorvane\\Engine\\Support\\RM-1]\n"
                              "\"100\"=dword:00000001\n\"105\"=dword:00000000\n\"WAPBearers\"=dword:00000005\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Quenda\\Keep]\n\"gone\"=-\n\"new\"=\"added\"\n");
  // The old text must be gone afterwards, which shows that a successful import clears the message.
  std::string message = "stale";
  ASSERT_EQ(ImportRegFile(import, &message), ERROR_SUCCESS);
  EXPECT_EQ(message, "");

  // How the engine reads a model's table.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenda\\Quenda Zorvane\\Engine\\Support\\RM-1", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  DWORD number = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "WAPBearers", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 5u);
  size = 4;
  // 110 is not in the table and gives "not found", while 105 is present with the data 0. A reader
  // can tell an absent entry from one that is set to zero.
  EXPECT_EQ(RegQueryValueExA(key, "110", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenda\\Keep", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "mine"), "stays");
  EXPECT_EQ(Query(key, "new"), "added");
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenda\\Old", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, MalformedImportChangesNothing) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Before");
  ASSERT_EQ(SetString(key, "v", "1"), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string before = ReadText(path_);
  const std::string import = dir_ + "/half.reg";
  WriteText(import, kHeader + "[-HKEY_LOCAL_MACHINE\\Software\\Before]\n[HKEY_LOCAL_MACHINE\\Software\\After]\n"
                              "\"ok\"=\"1\"\n\"broken\"=hex:01,02,\\\n  03,\n");
  std::string message;
  EXPECT_EQ(ImportRegFile(import, &message), ERROR_INVALID_DATA);
  EXPECT_EQ(message, import + ", line 6: the hex list ends with ','");
  EXPECT_EQ(ReadText(path_), before);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\After", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Before", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  EXPECT_EQ(ImportRegFile(dir_ + "/none.reg", &message), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(message.find(dir_ + "/none.reg"), std::string::npos) << message;
  // The message pointer is optional; the result code is the same without it.
  EXPECT_EQ(ImportRegFile(dir_ + "/none.reg", nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ExportGivesASubtreeThatImportsBack) {
  HKEY key = Create(HKEY_CLASSES_ROOT, "CLSID\\{1234}\\InprocServer32");
  ASSERT_EQ(SetString(key, nullptr, "/opt/lib/libtsleng.so"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "ThreadingModel", "Both"), ERROR_SUCCESS);
  RegCloseKey(key);
  RegCloseKey(Create(HKEY_CLASSES_ROOT, "Other"));
  const std::string exported = dir_ + "/clsid.reg";
  // The key is asked for in another case, yet the headings in the exported text carry the stored
  // spelling. The sibling key Other lies outside the subtree and must not appear.
  ASSERT_EQ(ExportRegFile("HKEY_CLASSES_ROOT\\clsid\\{1234}", exported), ERROR_SUCCESS);
  EXPECT_EQ(ReadText(exported), kHeader + "\n[HKEY_CLASSES_ROOT\\CLSID\\{1234}]\n"
                                          "\n[HKEY_CLASSES_ROOT\\CLSID\\{1234}\\InprocServer32]\n"
                                          "@=\"/opt/lib/libtsleng.so\"\n\"ThreadingModel\"=\"Both\"\n");
  // Three separate failures: a key that does not exist under a known root, a root name that is not
  // accepted, and a target directory that is missing. Export does not create that directory,
  // whereas the registry file gets its own created.
  EXPECT_EQ(ExportRegFile("HKEY_CLASSES_ROOT\\Nothing", dir_ + "/x.reg"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ExportRegFile("HKEY_USERS\\x", dir_ + "/x.reg"), ERROR_BAD_PATHNAME);
  EXPECT_EQ(ExportRegFile("HKEY_CLASSES_ROOT", dir_ + "/missing/dir/x.reg"), ERROR_FILE_NOT_FOUND);

  // The import goes into a registry whose file does not exist yet, so whatever the query finds
  // below can have come only from the exported text.
  path_ = dir_ + "/fresh.reg";
  setenv("TSL_REGISTRY", path_.c_str(), 1);
  ASSERT_EQ(ImportRegFile(exported, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{1234}\\InprocServer32", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "threadingmodel"), "Both");
  RegCloseKey(key);
}

TEST(RegistryPath, FromTheEnvironment) {
  struct Case {
    const char* registry;
    const char* config;
    const char* home;
    std::string expected;
  };
  // The cases give the order of precedence: TSL_REGISTRY as it stands, then tessel/registry.reg
  // under XDG_CONFIG_HOME, then the same under .config in HOME. An empty variable counts as unset,
  // and a relative XDG_CONFIG_HOME is passed over.
  const std::vector<Case> cases = {
      {"/x/r.reg", "/cfg", "/home/u", "/x/r.reg"},
      {"", "/cfg", "/home/u", "/cfg/tessel/registry.reg"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/tessel/registry.reg"},
      {nullptr, "", "/home/u", "/home/u/.config/tessel/registry.reg"},
      {nullptr, "relative", "/home/u", "/home/u/.config/tessel/registry.reg"},
  };
  // The value is copied into a string because a later setenv or unsetenv may invalidate the
  // pointer from getenv. The optional keeps an unset variable apart from an empty one, so each can
  // be restored as it was.
  auto save = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto put = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
  const auto registry = save("TSL_REGISTRY"), config = save("XDG_CONFIG_HOME"), home = save("HOME");
  for (const Case& c : cases) {
    put("TSL_REGISTRY", c.registry);
    put("XDG_CONFIG_HOME", c.config);
    put("HOME", c.home);
    EXPECT_EQ(tsl::registry::RegistryPath(), c.expected);
  }
  // The variables belong to the whole process, so the old values go back for the tests that run
  // after this one.
  put("TSL_REGISTRY", registry ? registry->c_str() : nullptr);
  put("XDG_CONFIG_HOME", config ? config->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

TEST_F(Registry, ChangesOfAnotherProcessAreSeen) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Shared");
  ASSERT_EQ(SetString(key, "v", "one"), ERROR_SUCCESS);
  ASSERT_EQ(Query(key, "v"), "one");  // now cached
  ASSERT_EQ(InChild([] {
              HKEY k = nullptr;
              if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return 1;
              return SetString(k, "v", "two") == ERROR_SUCCESS ? 0 : 2;
            }),
            0);
  // The parent's handle was opened before the child wrote, and its cached value was "one". The
  // query must notice the changed file by itself, without the key being opened again.
  EXPECT_EQ(Query(key, "v"), "two");
  // Two quick writes of the same size: the second file may get the first one's inode back
  // within one tick of the file system's clock, and must still be told apart.
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(SetString(key, "v", "one"), ERROR_SUCCESS);
    ASSERT_EQ(Query(key, "v"), "one");
    // The results are LONG codes with 0 for success, so || goes on to the second write only if the
    // first succeeded. The words "one", "six" and "ten" are equally long, which keeps the file
    // size from giving the change away.
    ASSERT_EQ(InChild([key] { return SetString(key, "v", "six") || SetString(key, "v", "ten") ? 1 : 0; }), 0);
    ASSERT_EQ(Query(key, "v"), "ten") << "round " << round;
  }
  ASSERT_EQ(InChild([] { return RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Shared") == ERROR_SUCCESS ? 0 : 1; }), 0);
  // 1018 is ERROR_KEY_DELETED: a handle held here learns that another process deleted its key.
  EXPECT_EQ(Query(key, "v"), "<error 1018>");
  RegCloseKey(key);
}

TEST_F(Registry, WritersInTwoProcessesAreBothKept) {
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Shared"));
  constexpr int kEach = 60;
  // Each child writes 60 names of its own, a0 to a59 or b0 to b59, into the same key. If a writer
  // saved its own older view of the registry without taking in the other's changes, some of the
  // other's names would be lost.
  auto writer = [](char prefix) {
    return [prefix] {
      HKEY k = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return 1;
      for (int i = 0; i < kEach; ++i)
        if (SetDword(k, (prefix + std::to_string(i)).c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS) return 2;
      return 0;
    };
  };
  std::vector<pid_t> children;
  // Both children are started before either is waited for, so that their writes can overlap.
  for (char prefix : {'a', 'b'}) {
    const pid_t pid = fork();
    if (pid == 0) _exit(writer(prefix)());
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (char prefix : {'a', 'b'})
    for (int i = 0; i < kEach; ++i) {
      DWORD number = 0, size = 4;
      const std::string name = prefix + std::to_string(i);
      ASSERT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
                ERROR_SUCCESS)
          << name;
      EXPECT_EQ(number, static_cast<DWORD>(i));
    }
  RegCloseKey(key);
}

TEST_F(Registry, ReadersNeverSeeATornFile) {
  // Every write fills the whole blob with one byte value, so data mixed from two writes would show
  // as differing bytes. The size is meant to span many blocks of the file, and it stays the same
  // in each round.
  constexpr DWORD kBlob = 20000;
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Blob");
  std::vector<BYTE> blob(kBlob, 0);
  ASSERT_EQ(RegSetValueExA(key, "b", 0, REG_BINARY, blob.data(), kBlob), ERROR_SUCCESS);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<BYTE> data(kBlob);
    for (int round = 1; round <= 150; ++round) {
      std::fill(data.begin(), data.end(), static_cast<BYTE>(round));
      if (RegSetValueExA(key, "b", 0, REG_BINARY, data.data(), kBlob) != ERROR_SUCCESS) _exit(1);
    }
    _exit(0);
  }
  int reads = 0, status = 0;
  for (bool done = false; !done; ++reads) {
    // With WNOHANG the call returns 0 while the child runs and its pid once it has ended. As the
    // check comes before the reads, the last pass reads the file after the final write.
    done = waitpid(pid, &status, WNOHANG) == pid;
    tsl::registry::RegTree tree;
    std::string error;
    // Here the raw file is parsed directly, apart from the registry calls. It must be a complete
    // text at any moment, also for a reader that takes no part in the locking.
    ASSERT_TRUE(tsl::registry::ParseRegText(ReadText(path_), path_, tree, error)) << error;
    DWORD size = kBlob;
    ASSERT_EQ(RegQueryValueExA(key, "b", nullptr, nullptr, blob.data(), &size), ERROR_SUCCESS);
    ASSERT_EQ(size, kBlob);
    EXPECT_EQ(std::count(blob.begin(), blob.end(), blob[0]), static_cast<long>(kBlob));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // More than one pass means that the first poll found the child still running, so at least one
  // read took place after the start and before its end was seen.
  EXPECT_GT(reads, 1);
  DWORD size = kBlob;
  ASSERT_EQ(RegQueryValueExA(key, "b", nullptr, nullptr, blob.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(blob[0], 150);
  RegCloseKey(key);
}

TEST_F(Registry, FailedWriteToReadOnlyDirectoryLeavesAllAsItWas) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  HKEY key = Create(HKEY_LOCAL_MACHINE, "K");
  ASSERT_EQ(SetString(key, "v", "before"), ERROR_SUCCESS);
  const std::string before = ReadText(path_);
  // Without write permission on the directory no new file can be made or renamed there, though the
  // registry file's own permissions are unchanged.
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  EXPECT_EQ(SetString(key, "v", "after"), ERROR_ACCESS_DENIED);
  // The failed change must not stay in memory either: the value read through the handle has to
  // agree with the file.
  EXPECT_EQ(Query(key, "v"), "before");
  EXPECT_EQ(ReadText(path_), before);
  EXPECT_TRUE(LeftoverTemps().empty());
  RegCloseKey(key);
}

// A write that cannot happen tells its real cause and names the file, for the client to show.
TEST_F(Registry, AFailedWriteNamesItsFileAndCause) {
  // An empty registry in a folder the user cannot write: no lock file can be made there.
  if (geteuid() != 0) {
    WriteText(path_, "");
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_NE(tsl::registry::LastFailure().find(path_), std::string::npos) << tsl::registry::LastFailure();
    EXPECT_NE(tsl::registry::LastFailure().find("Access is denied."), std::string::npos);
    // The permission has to come back here, since the steps below create files in the same
    // directory.
    ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
  }
  // A registry whose folder is a file (this binds root too): the file named, with the cause.
  WriteText(dir_ + "/file", "");
  // The path runs through a regular file, so the system refuses it with ENOTDIR whatever the
  // user's rights are.
  const std::string inside = dir_ + "/file/registry.reg";
  setenv("TSL_REGISTRY", inside.c_str(), 1);
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(tsl::registry::LastFailure(), "cannot read the registry file " + inside + ": Not a directory");
  setenv("TSL_REGISTRY", path_.c_str(), 1);
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "K"));
  // The create call just before succeeded, and a success clears the text of the earlier failure.
  EXPECT_EQ(tsl::registry::LastFailure(), "");
}

TEST_F(Registry, KeysDeeperThanTheLimitAreRefused) {
  std::string path = "k";
  // The path starts with one k and the loop adds 511 more, which gives 512 levels below the root.
  // That depth is still accepted; the key "one" would be level 513.
  for (int i = 1; i < 512; ++i) path += "\\k";
  HKEY key = Create(HKEY_LOCAL_MACHINE, path.c_str());
  HKEY deeper = nullptr;
  EXPECT_EQ(RegCreateKeyExA(key, "one", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr), ERROR_BAD_PATHNAME);
  EXPECT_EQ(deeper, nullptr);
  RegCloseKey(key);
}

TEST_F(Registry, FailedWriteOnAFullDiskLeavesAllAsItWas) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "K");
  ASSERT_EQ(SetString(key, "v", "before"), ERROR_SUCCESS);
  const std::string before = ReadText(path_);
  // A file size limit makes the write fail part-way, as a full disk does.
  EXPECT_EQ(InChild([key] {
              // By default SIGXFSZ ends the process when a write passes the limit. With the signal
              // ignored the write returns an error instead, which the registry code can handle.
              signal(SIGXFSZ, SIG_IGN);
              // The limit is set in the child alone, so the parent can go on writing. 10000 bytes
              // take at least 20000 hex digits as text, far more than 4096 bytes, while the small
              // file written before fits.
              const rlimit limit{4096, 4096};
              if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
              const std::vector<BYTE> big(10000, 7);
              if (RegSetValueExA(key, "big", 0, REG_BINARY, big.data(), 10000) != LONG(ERROR_DISK_FULL)) return 2;
              // The failed value must not be visible, which is error 2, and the old one must still
              // be readable. The exit codes 1 to 3 tell which step went wrong.
              return Query(key, "big") == "<error 2>" && Query(key, "v") == "before" ? 0 : 3;
            }),
            0);
  EXPECT_EQ(ReadText(path_), before);
  EXPECT_TRUE(LeftoverTemps().empty());
  RegCloseKey(key);
}

TEST_F(Registry, ThreadsShareHandlesSafely) {
  HKEY shared = Create(HKEY_LOCAL_MACHINE, "Threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([shared, t] {
      // Each thread has a key of its own below the shared one, so the loop mixes writes through a
      // private handle with writes through one handle used by all four threads.
      HKEY own = Create(shared, ("T" + std::to_string(t)).c_str());
      for (int i = 0; i < 20; ++i) {
        // The thread number in front keeps the names in the shared key apart: 2.7 and 3.7 are two
        // values, so no thread overwrites another's.
        const std::string name = std::to_string(t) + "." + std::to_string(i);
        EXPECT_EQ(SetString(own, name.c_str(), name), ERROR_SUCCESS);
        EXPECT_EQ(SetDword(shared, name.c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
        EXPECT_EQ(Query(own, name.c_str()), name);
      }
      RegCloseKey(own);
    });
  for (std::thread& thread : threads) thread.join();
  DWORD count = 0;
  char name[32];
  for (DWORD size = sizeof name;
       RegEnumValueA(shared, count, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       size = sizeof name)
    ++count;
  // Four threads with 20 values each make 80. A lower count would mean that one thread's write had
  // undone another's.
  EXPECT_EQ(count, 80u);
  RegCloseKey(shared);
}

}  // namespace

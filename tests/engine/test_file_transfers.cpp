// Saving to and loading from backup files: which subtree, the read-only result, and a save
// that fails part-way leaving the previous backup as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Fixtures.h"
#include "engine/Engine.h"
#include "taskapi/HRException.h"
#include "items/Phone.h"
#include "items/PropertyPhoneItem.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

namespace fs = std::filesystem;
using enginetest::FakeTerminalManager;
using enginetest::RecordingEvents;
using enginetest::ScopedClass;
using enginetest::ScopedRegistry;

// Reads the raw bytes, so the byte order mark and the CR LF line ends take part in comparisons. A
// file that cannot be opened reads as an empty string.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the mark FF FE first and a zero byte after each character, which is right for ASCII only:
// "A" becomes FF FE 41 00.
std::string Utf16Le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += {c, '\0'};
  return out;
}

// Sorted because directory_iterator promises no order. Comparing the whole listing also catches a
// temporary file left beside the backup.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void SetText(CObjectPhoneItem& item, int pit, std::string_view text) {
  auto* value = static_cast<CPropertyPhoneItem*>(item.AddChild(pit));
  // A fatal assertion leaves only this helper, and the calling test runs on. It also needs a
  // function that returns void.
  ASSERT_NE(value, nullptr);
  value->SetString(BSTR(Utf8ToUtf16(text)), ITEM_READ, S_OK, -1);
}

void AddContact(CPhone& phone, std::string_view name, std::string_view number) {
  // Neither FindChild result is checked, so the phone must already hold the phonebook and its
  // contacts node. The tests pass one fresh from ReplaceMemory.
  auto& contacts = static_cast<CObjectPhoneItem&>(
      *static_cast<CObjectPhoneItem*>(phone.FindChild(PIT_PHONEBOOK))->FindChild(PIT_PHONEBOOK_CONTACTS));
  auto* contact = static_cast<CObjectPhoneItem*>(contacts.AddChild(PIT_CONTACT));
  ASSERT_NE(contact, nullptr);
  SetText(*contact, PIT_CONTACT_NAME, name);
  SetText(*contact, PIT_CONTACT_STANDARD_NUMBER, number);
}

// Turns both exception types into one HRESULT so that a test can compare a single value. A file
// error 2, for example, becomes 0x80070002; exceptions of other types pass through and fail the
// test.
template <class Call>
HRESULT ErrorOf(Call call) {
  try {
    call();
  } catch (const CHRException& e) {
    return e.Error();
  } catch (const CFileException& e) {
    return HRESULT_FROM_WIN32(static_cast<DWORD>(e.m_lOsError));
  }
  return S_OK;
}

class FileTransferTest : public ::testing::Test {
 protected:
  FileTransferTest() {
    std::string pattern = (fs::temp_directory_path() / "engine-files-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer. A constructor cannot use ASSERT macros, hence the abort.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
  }
  ~FileTransferTest() override {
    std::error_code ec;
    // One test takes the write permission from the directory, and without it the entries could not
    // be deleted. The error_code overloads keep the destructor from throwing.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  BSTR Name(const fs::path& path) const { return BSTR(Utf8ToUtf16(path.string())); }

  // Saves in a child process whose files may not grow beyond `limit` bytes, as on a disk that
  // fills up; the child's exit code is the Win32 code of the file exception it met (0: saved).
  int SaveWithFileSizeLimit(const fs::path& path, rlim_t limit) {
    // The child saves from its own copy of the engine, so neither the size limit nor a half-done
    // save reaches the parent's state. Only the files on disk are shared.
    const pid_t child = fork();
    if (child == 0) {
      // The default action of SIGXFSZ would kill the child. With the signal ignored, the write
      // beyond the limit fails with an error that the engine has to handle.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit rl{limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
      int code = 0;
      try {
        engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(path));
      } catch (const CFileException& e) {
        // The exception must blame a full disk and carry the name the caller gave. An exit status
        // keeps only 8 bits, which is enough for ERROR_DISK_FULL (112); 254 marks a wrong cause or
        // name, 255 another exception.
        const bool named = e.m_cause == CFileException::diskFull && e.m_strFileName == path.string().c_str();
        code = named ? static_cast<int>(e.m_lOsError) : 254;
      } catch (...) {
        code = 255;
      }
      // Ends the child at once. Returning would run the rest of the test a second time, and the
      // fixture's destructor would delete the directory under the parent.
      _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which no exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir;
  ScopedRegistry registry;
  tsl::com::ComPtr<FakeTerminalManager> manager = tsl::com::MakeObject<FakeTerminalManager>();
  // Initialised from manager, so it has to be declared after it.
  ScopedClass terminalClass{CLSID_QclTerminalManager, static_cast<IQclTerminalManager*>(manager.Get())};
  CQclServiceCache cache;
  RecordingEvents events;
  // Declared last because it is given pointers to events and cache: members are destroyed in
  // reverse order, so the engine goes while both still exist.
  CEngine engine{&events, &cache};
};

TEST_F(FileTransferTest, ASaveWritesOnlyTheItemsSubtreeAndLeavesTheFileReadOnly) {
  CPhone& phone = engine.ReplaceMemory();
  // Lies outside the phonebook; its absence from the saved file shows that only the subtree was
  // written.
  static_cast<CPropertyPhoneItem*>(phone.FindChild(PIT_PHONE_IMEI))->SetString(BSTR(u"356938035643809"), ITEM_READ, S_OK, -1);
  AddContact(phone, "Ann", "12345");
  const fs::path file = dir / "phonebook.csv";
  engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(file));
  // One line per contact: its number and name, then a number and value for each property,
  // separated by tabs. 202 comes from PIT_CONTACT_NAME and 208 from PIT_CONTACT_STANDARD_NUMBER.
  EXPECT_EQ(Bytes(file), Utf16Le("200\tPIT_CONTACT\t202\tAnn\t208\t12345\r\n"));
  EXPECT_NE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // 0222 covers the write bits of owner, group and others, so not one of them may remain.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_TRUE(events.Lines().empty());

  // The engine replaces its own read-only backup, and nothing is left beside it.
  AddContact(phone, "Bob", "555");
  engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(file));
  EXPECT_EQ(Bytes(file), Utf16Le("200\tPIT_CONTACT\t202\tAnn\t208\t12345\r\n200\tPIT_CONTACT\t202\tBob\t208\t555\r\n"));
  EXPECT_NE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"phonebook.csv"});
}

// A link where the backup goes is replaced by the backup itself: the file it led to, outside the
// folder, is neither written nor changed in its mode.
TEST_F(FileTransferTest, ALinkAtTheBackupIsReplacedAndWhatItLedToStaysAsItWas) {
  CPhone& phone = engine.ReplaceMemory();
  AddContact(phone, "Ann", "12345");
  const fs::path outside = dir / "outside", folder = dir / "backup";
  fs::create_directories(outside);
  fs::create_directories(folder);
  const fs::path victim = outside / "victim.txt", link = folder / "phonebook.csv";
  std::ofstream(victim) << "victim";
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(victim, link);
  engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(link));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Bytes(link), Utf16Le("200\tPIT_CONTACT\t202\tAnn\t208\t12345\r\n"));
  EXPECT_EQ(Bytes(victim), "victim");
  EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"phonebook.csv"});
}

// The backup is its owner's alone and read-only, whatever the umask and whatever mode the file it
// replaces had.
TEST_F(FileTransferTest, ASavedBackupIsTheOwnersAloneWhateverTheUmask) {
  engine.ReplaceMemory();
  const fs::path file = dir / "calendar.csv";
  for (const mode_t mask : {022, 077, 0}) {
    SCOPED_TRACE(mask);
    for (const bool replacing : {false, true}) {
      fs::remove(file);
      if (replacing) {
        std::ofstream(file) << "old";
        fs::permissions(file, fs::perms::all);
      }
      const mode_t before = ::umask(mask);
      const HRESULT saved = ErrorOf([&] { engine.WriteFile(TSL_ENG_ITEM_CALENDAR, Name(file)); });
      ::umask(before);
      ASSERT_EQ(saved, S_OK);
      struct stat st {};
      ASSERT_EQ(::lstat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0400u) << replacing;
      EXPECT_TRUE(S_ISREG(st.st_mode));
    }
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{"calendar.csv"});
}

// A load reads a regular file only, and says so at once for anything else: a FIFO is never
// waited on, a link is not followed (not even to a good backup), a device is not read.
TEST_F(FileTransferTest, ALoadRefusesWhatIsNoRegularFileWithoutWaiting) {
  CPhone& phone = engine.ReplaceMemory();
  AddContact(phone, "Ann", "12345");
  const fs::path good = dir / "good.csv";
  engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(good));
  ASSERT_EQ(::mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir / "null.csv");
  fs::create_symlink(good, dir / "link.csv");
  fs::create_directory(dir / "folder.csv");
  for (const char* name : {"fifo.csv", "null.csv", "link.csv", "folder.csv"}) {
    SCOPED_TRACE(name);
    try {
      engine.ReadFile(TSL_ENG_ITEM_PHONEBOOK, Name(dir / name));
      ADD_FAILURE() << "loaded";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_lOsError, static_cast<LONG>(ERROR_ACCESS_DENIED));
      EXPECT_EQ(e.m_strFileName, (dir / name).string().c_str());
    }
  }
  EXPECT_EQ(ErrorOf([&] { engine.ReadFile(TSL_ENG_ITEM_PHONEBOOK, Name(good)); }), S_OK);
}

// A save whose rename fails (a folder stands at the backup's name: root is refused too) leaves
// nothing of itself behind.
TEST_F(FileTransferTest, ASaveThatCannotTakeTheBackupsPlaceLeavesNoTemporaryFile) {
  engine.ReplaceMemory();
  fs::create_directories(dir / "phonebook.csv" / "inside");
  EXPECT_EQ(ErrorOf([&] { engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(dir / "phonebook.csv")); }),
            HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"phonebook.csv"});
  EXPECT_TRUE(fs::is_directory(dir / "phonebook.csv" / "inside"));
}

TEST_F(FileTransferTest, ASaveThatRunsOutOfDiskLeavesThePreviousBackupAsItWas) {
  CPhone& phone = engine.ReplaceMemory();
  AddContact(phone, "Ann", "12345");
  const fs::path file = dir / "phonebook.csv";
  engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(file));
  const std::string previous = Bytes(file);

  // A line such as that of "Contact 1234" has 52 characters, or 104 bytes in UTF-16, so the whole
  // file comes to roughly 500000 bytes, well past the limit of 100000.
  for (int i = 0; i < 5000; ++i) AddContact(phone, "Contact " + std::to_string(i), "+358401234567");
  // Larger than one buffer of the file writer, so the save fails part-way, not at its start.
  EXPECT_EQ(SaveWithFileSizeLimit(file, 100000), static_cast<int>(ERROR_DISK_FULL));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_DISK_FULL), static_cast<HRESULT>(0x80070070u));
  EXPECT_EQ(Bytes(file), previous);
  EXPECT_NE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"phonebook.csv"});

  // The same save without the limit succeeds, which shows that the limit alone caused the failure
  // above.
  EXPECT_EQ(SaveWithFileSizeLimit(file, RLIM_INFINITY), 0);
  EXPECT_GT(fs::file_size(file), 100000u);
}

TEST_F(FileTransferTest, AFailedSaveNamesTheBackupAndCreatesNothing) {
  engine.ReplaceMemory();
  try {
    engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(dir / "missing" / "phonebook.csv"));
    ADD_FAILURE() << "saved into a missing directory";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, static_cast<LONG>(ERROR_PATH_NOT_FOUND));
    // The exception has to name the backup the caller asked for, not some intermediate file.
    EXPECT_EQ(e.m_strFileName, (dir / "missing" / "phonebook.csv").string().c_str());
  }
  // The directory can still be listed and entered, but no entry can be created in it.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  if (geteuid() != 0) {  // root writes anywhere
    EXPECT_EQ(ErrorOf([&] { engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(dir / "phonebook.csv")); }),
              HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{});
}

TEST_F(FileTransferTest, ASaveNeedsMemoryAndATopLevelItemBeforeTheFileIsTouched) {
  const fs::path file = dir / "keep.csv";
  std::ofstream(file) << "keep";
  // No memory exists yet, and that is reported before the item is looked at or the file opened.
  EXPECT_EQ(ErrorOf([&] { engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(file)); }), TSL_E_NO_DATA);
  engine.ReplaceMemory();
  // None of these is a top-level item: 0 and 800 lie outside the range 100 to 700, and 105 is an
  // item below 100.
  for (int item : {0, 105, 800}) {
    EXPECT_EQ(ErrorOf([&] { engine.WriteFile(item, Name(file)); }), E_NOTIMPL) << item;
  }
  EXPECT_EQ(Bytes(file), "keep");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"keep.csv"});
}

TEST_F(FileTransferTest, EveryTopLevelItemSavesItsOwnSubtree) {
  engine.ReplaceMemory();
  for (int item : {100, 200, 300, 400, 500, 600, 700}) {
    const fs::path file = dir / (std::to_string(item) + ".csv");
    EXPECT_EQ(ErrorOf([&] { engine.WriteFile(item, Name(file)); }), S_OK) << item;
    // Checks the byte order mark alone, since the memory is new and the lines are not the point
    // here.
    EXPECT_EQ(Bytes(file).substr(0, 2), "\xFF\xFE") << item;
  }
}

TEST_F(FileTransferTest, ALoadWithoutLinesOfTheItemClearsItsFlagsAndFails) {
  CPhone& phone = engine.ReplaceMemory();
  AddContact(phone, "Ann", "12345");
  const fs::path file = dir / "phonebook.csv";
  engine.WriteFile(TSL_ENG_ITEM_PHONEBOOK, Name(file));
  engine.MarkInMemory(PIT_CONTACT);
  engine.MarkInMemory(PIT_CALENDAR);

  // The file holds contact lines only, so a calendar load finds nothing of its own.
  EXPECT_EQ(ErrorOf([&] { engine.ReadFile(TSL_ENG_ITEM_CALENDAR, Name(file)); }), TSL_E_NO_DATA);
  // The calendar was marked above, yet the query brings no event: the failed load had already
  // cleared the flags of its item.
  engine.QueryMemory(TSL_ENG_ITEM_CALENDAR);
  EXPECT_TRUE(events.Lines().empty());
  engine.QueryMemory(TSL_ENG_ITEM_CONTACTS);  // outside the item: untouched
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"QueryMemoryResp(105,105,100)"}));
}

TEST_F(FileTransferTest, ALoadFailsOnTheFileFirstAndThenMakesAMemory) {
  EXPECT_EQ(ErrorOf([&] { engine.ReadFile(TSL_ENG_ITEM_PHONEBOOK, Name(dir / "none.csv")); }),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // The missing file stopped the load before a memory was made.
  EXPECT_EQ(engine.GetMemory(), nullptr);
  const fs::path file = dir / "empty.csv";
  std::ofstream(file, std::ios::binary) << "\xFF\xFE";
  // The file opens this time, so the load gets as far as making a memory and only then refuses the
  // item, which is not a top-level one.
  EXPECT_EQ(ErrorOf([&] { engine.ReadFile(TSL_ENG_ITEM_CONTACTS, Name(file)); }), E_NOTIMPL);
  EXPECT_NE(engine.GetMemory(), nullptr);
  EXPECT_EQ(ErrorOf([&] { engine.ReadFile(TSL_ENG_ITEM_PHONEBOOK, Name(file)); }), TSL_E_NO_DATA);
}

}  // namespace

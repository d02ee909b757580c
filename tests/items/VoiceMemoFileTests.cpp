#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include "BackupFiles.h"
#include "Fakes.h"
#include "platform/exceptions.h"
#include "platform/files.h"

namespace {

CObjectPhoneItem& Memos(CPhone& phone) { return Object(phone, {PIT_MESSAGES, PIT_MESSAGES_VOICE_MEMOS}); }

// Builds a memo with a record time and a sample, and under the sample a title and the sound. The
// order counts: a later test reaches the sample, and the sound inside it, as child 1. The time
// 37753.5 is noon on 2003-05-12, as the backup lines show.
void AddMemo(CPhone& phone, std::u16string_view title, std::initializer_list<BYTE> sound) {
  auto& memo = static_cast<CObjectPhoneItem&>(*Memos(phone).AddChild(PIT_VOICE_MEMO));
  static_cast<CPropertyPhoneItem*>(memo.AddChild(PIT_VOICE_MEMO_RECORD_TIME))->SetDouble(37753.5, ITEM_READ, S_OK, -1);
  auto& sample = static_cast<CObjectPhoneItem&>(*memo.AddChild(PIT_VOICE_MEMO_SAMPLE));
  static_cast<CPropertyPhoneItem*>(sample.AddChild(PIT_VOICE_MEMO_SAMPLE_TITLE))->SetString(BSTR(title), ITEM_READ, S_OK, -1);
  static_cast<CPropertyPhoneItem*>(sample.AddChild(PIT_VOICE_MEMO_SAMPLE_BYTES))
      ->SetArray(Bytes(sound).get(), VT_ARRAY | VT_UI1, ITEM_READ, S_OK, -1);
}

// The way the engine saves: into a temporary file beside the backup, put in place once complete.
void SaveMessages(CPhone& phone, const std::string& path, bool fails = false) {
  const std::string temp = path + ".tmp";
  CTextFile file(temp.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
  CCsvFile csv(file, PIT_MESSAGES, nullptr);
  // The csv learns the final path, not the temporary one, because the sounds belong beside the
  // final backup and the backup being replaced is found there.
  csv.SetBackupPath(path.c_str());
  phone.SaveToCsv(csv);
  // Closing writes out what is still buffered, so it has to come before the rename.
  file.Close();
  // On failure the final path has not been touched yet. Only the sounds of this save and the
  // temporary file have to go.
  if (fails) {
    csv.AbandonSave();
    std::remove(temp.c_str());
    return;
  }
  ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
  // Comes after the rename, since it deletes the sounds of the old backup. Done earlier, a failed
  // rename would leave the old backup without them.
  csv.CommitSave();
}

// Lists one level, subdirectories included. Comparing the whole set also catches leftovers such as
// a temporary file or a sound nobody names.
std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// Gives the sound as its byte count followed by the bytes, so {1, 2, 3} becomes "3,1,2,3". The
// memo must have a sample, since the result of FindChild is used unchecked.
std::string Sound(const CObjectPhoneItem& memo) {
  const auto& sample = static_cast<const CObjectPhoneItem&>(*memo.FindChild(PIT_VOICE_MEMO_SAMPLE));
  return Utf16ToUtf8(CCsvFile::FormatValue(Value(sample, PIT_VOICE_MEMO_SAMPLE_BYTES)->GetVariant()));
}

bool IsReadOnly(const std::string& path) { return GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY; }

class VoiceMemoFiles : public ::testing::Test {
 protected:
  // Takes the directory from the path of a file that need not exist.
  std::string Dir() const { return std::filesystem::path(dir.File("x")).parent_path().string(); }
  // Declared before backup, whose initializer already uses it.
  ScratchDir dir;
  const std::string backup = dir.File("messages.csv");
};

TEST_F(VoiceMemoFiles, TwoMemosTitledTGoToTAndT1AndTheFoldersOtherSoundsStay) {
  // Two sounds that no backup names, one of them read-only with the same extension as saved
  // sounds. Neither extension nor attribute may make a file count as the backup's own.
  WriteBytes(dir.File("song.wav"), "mine");
  WriteBytes(dir.File("Other.WAV"), "theirs");
  SetFileAttributesA(dir.File("Other.WAV").c_str(), FILE_ATTRIBUTE_READONLY);
  CPhone phone;
  AddMemo(phone, u"T", {1, 2, 3});
  AddMemo(phone, u"T", {4, 5});
  SaveMessages(phone, backup);

  EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", "song.wav", "Other.WAV", "T.WAV", "T1.WAV"}));
  // The first memo gets the plain name and the second the number 1, so equal titles do not
  // overwrite each other's sound.
  EXPECT_EQ(ReadBytes(dir.File("T.WAV")), std::string("\x01\x02\x03"));
  EXPECT_EQ(ReadBytes(dir.File("T1.WAV")), std::string("\x04\x05"));
  EXPECT_TRUE(IsReadOnly(dir.File("T.WAV")));
  EXPECT_TRUE(IsReadOnly(dir.File("T1.WAV")));
  EXPECT_EQ(ReadBytes(dir.File("song.wav")), "mine");
  EXPECT_EQ(ReadBytes(dir.File("Other.WAV")), "theirs");
  // The sound stays out of the backup itself; the sample line names its file.
  EXPECT_EQ(ReadBytes(backup), BackupBytes({u"1191\tPIT_VOICE_MEMO\t1195\t2003-05-12T12:00",
                                            u"1400\tPIT_VOICE_MEMO_SAMPLE\t1401\tT\t1403\tT.WAV",
                                            u"1191\tPIT_VOICE_MEMO\t1195\t2003-05-12T12:00",
                                            u"1400\tPIT_VOICE_MEMO_SAMPLE\t1401\tT\t1403\tT1.WAV"}));

  // Loading into an empty phone shows that the sounds come from the files and that each memo gets
  // its own.
  CPhone loaded;
  LoadFrom(loaded, PIT_MESSAGES, backup);
  ASSERT_EQ(Memos(loaded).GetChildCount(), 2u);
  EXPECT_EQ(Sound(Child(Memos(loaded), 0)), "3,1,2,3");
  EXPECT_EQ(Sound(Child(Memos(loaded), 1)), "2,4,5");
}

// Characters that could leave the directory or are not allowed in names become one underscore
// each, so CR LF gives two. An empty title and ".." leave no usable name and fall back to
// VoiceMemo, the second with a number.
TEST_F(VoiceMemoFiles, TitlesAreCleanedIntoNamesInTheBackupsDirectory) {
  CPhone phone;
  AddMemo(phone, u"a:b\\c/d", {1});
  AddMemo(phone, u"<x>|?*\"", {1});
  AddMemo(phone, u"", {1});
  AddMemo(phone, u"..", {1});
  AddMemo(phone, u"../../up", {1});
  AddMemo(phone, u"tab\there\r\nnext\x7f", {1});
  SaveMessages(phone, backup);
  EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", "a_b_c_d.WAV", "_x_____.WAV", "VoiceMemo.WAV",
                                                    "VoiceMemo1.WAV", ".._.._up.WAV", "tab_here__next_.WAV"}));
}

// A title too long for a file name gives a name cut at a whole character, with room left for the
// temporary name of an atomic copy ("." before, ".~" and 16 hex digits after); the title stays whole.
TEST_F(VoiceMemoFiles, ALongTitleGivesANameCutAtAWholeCharacterAndStaysWholeItself) {
  const std::u16string longLatin(300, u'x');
  const std::u16string longCjk(90, u'\u8A9E');  // 3 bytes each in UTF-8
  CPhone phone;
  AddMemo(phone, longLatin, {1});
  AddMemo(phone, longCjk, {2});
  AddMemo(phone, longCjk, {3});
  SaveMessages(phone, backup);

  std::string cjk77;
  for (int i = 0; i < 77; ++i) cjk77 += "\xE8\xAA\x9E";
  const std::string cjk76 = cjk77.substr(0, cjk77.size() - 3);
  const std::set<std::string> expected = {"messages.csv", std::string(231, 'x') + ".WAV", cjk77 + ".WAV",
                                          cjk76 + "1.WAV"};
  EXPECT_EQ(FilesIn(Dir()), expected);
  for (const std::string& name : expected) EXPECT_LE(1 + name.size() + 2 + 16, 255u) << name;

  CPhone loaded;
  LoadFrom(loaded, PIT_MESSAGES, backup);
  ASSERT_EQ(Memos(loaded).GetChildCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& sample = static_cast<const CObjectPhoneItem&>(*Child(Memos(loaded), i).FindChild(PIT_VOICE_MEMO_SAMPLE));
    EXPECT_EQ(Value(sample, PIT_VOICE_MEMO_SAMPLE_TITLE)->GetString().str(), i == 0 ? longLatin : longCjk) << i;
    EXPECT_EQ(Sound(Child(Memos(loaded), i)), "1," + std::to_string(i + 1));
  }
}

TEST_F(VoiceMemoFiles, ASecondSaveReplacesTheFilesOfTheFirst) {
  WriteBytes(dir.File("song.wav"), "mine");
  CPhone first;
  AddMemo(first, u"T", {1});
  // U has no counterpart in the second save, so its file must disappear although nothing takes its
  // place.
  AddMemo(first, u"U", {2});
  SaveMessages(first, backup);

  CPhone second;
  AddMemo(second, u"T", {3});
  SaveMessages(second, backup);
  // The old files stayed until the new backup was in place, so the new one took the next free name.
  EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", "song.wav", "T1.WAV"}));
  CPhone loaded;
  LoadFrom(loaded, PIT_MESSAGES, backup);
  ASSERT_EQ(Memos(loaded).GetChildCount(), 1u);
  EXPECT_EQ(Sound(Child(Memos(loaded), 0)), "1,3");

  // Now T1.WAV belongs to the current backup and T.WAV is free again, so the name goes back to
  // T.WAV.
  SaveMessages(second, backup);
  EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", "song.wav", "T.WAV"}));
  // A save without memos leaves none of the backup's files behind.
  SaveMessages(*std::make_unique<CPhone>(), backup);
  // The folder's own song.wav outlives all the saves because no backup ever named it.
  EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", "song.wav"}));
}

TEST_F(VoiceMemoFiles, AFailedSaveLeavesTheOldBackupWithAllItsSound) {
  CPhone first;
  AddMemo(first, u"T", {1});
  SaveMessages(first, backup);
  const std::string before = ReadBytes(backup);

  CPhone second;
  AddMemo(second, u"T", {9});
  // One title that clashes with an old sound and one that is new, so the abandoned save has to
  // remove files of both kinds.
  AddMemo(second, u"V", {9});
  SaveMessages(second, backup, /*fails=*/true);
  EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", "T.WAV"}));
  EXPECT_EQ(ReadBytes(backup), before);
  CPhone loaded;
  LoadFrom(loaded, PIT_MESSAGES, backup);
  // The byte is 1, not 9: the failed save did not write over the sound that the old backup still
  // names.
  EXPECT_EQ(Sound(Child(Memos(loaded), 0)), "1,1");
}

TEST_F(VoiceMemoFiles, OnlyPlainSoundFileNamesOfTheReplacedBackupAreDeleted) {
  std::filesystem::create_directory(dir.File("sub"));
  WriteBytes(dir.File("sub/x.WAV"), "x");
  WriteBytes(dir.File("notes.txt"), "n");
  WriteBytes(dir.File("old.wav"), "o");
  // The old backup names a path with a directory, a file that is no sound, "..", a plain old.wav,
  // and a file on a contact line. Only old.wav qualifies: a plain name with the sound extension in
  // either case, on a sample line.
  WriteBytes(backup, BackupBytes({u"1400\tPIT_VOICE_MEMO_SAMPLE\t1403\tsub/x.WAV", u"1400\tPIT_VOICE_MEMO_SAMPLE\t1403\tnotes.txt",
                                  u"1400\tPIT_VOICE_MEMO_SAMPLE\t1403\t..", u"1400\tPIT_VOICE_MEMO_SAMPLE\t1401\tt\t1403\told.wav",
                                  u"200\tPIT_CONTACT\t1403\tnotes.txt"}));
  CPhone phone;
  // The phone is empty, so the save adds no sounds and the directory shows the deletions alone.
  SaveMessages(phone, backup);
  EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", "sub", "notes.txt"}));
  EXPECT_EQ(ReadBytes(dir.File("sub/x.WAV")), "x");
}

TEST_F(VoiceMemoFiles, ASampleWithoutSoundGetsNoLineAndTheNextMemoKeepsItsOwn) {
  CPhone phone;
  AddMemo(phone, u"T", {1});
  auto& silent = Child(Memos(phone), 0);
  const_cast<CObjectPhoneItem&>(Child(silent, 1)).RemoveChild(1);  // the sample loses its sound
  AddMemo(phone, u"U", {2});
  SaveMessages(phone, backup);

  CPhone loaded;
  LoadFrom(loaded, PIT_MESSAGES, backup);
  ASSERT_EQ(Memos(loaded).GetChildCount(), 2u);
  // The title went with the sound: no sample line was written, so the loaded memo has no sample at
  // all.
  EXPECT_EQ(Child(Memos(loaded), 0).FindChild(PIT_VOICE_MEMO_SAMPLE), nullptr);
  // The silent sample must not shift the pairing, or this memo would get the wrong sound or none.
  EXPECT_EQ(Sound(Child(Memos(loaded), 1)), "1,2");
}

TEST_F(VoiceMemoFiles, OlderLayoutsAndSampleLinesWithoutFileNameLoad) {
  // The sample line titled Hi names no file, so its sound is looked up as the title plus .WAV.
  WriteBytes(dir.File("Hi.WAV"), "\x07\x08");
  WriteBytes(backup, BackupBytes({
      // title and sound on the memo line
      u"1191\tPIT_VOICE_MEMO\t1198\tOld\t1195\t2003-05-12T12:00\t1193\t2,5,6",
      // an empty title: the sample line that follows holds the sound
      u"1191\tPIT_VOICE_MEMO\t1198\t\t1193\t1,9",
      u"1400\tPIT_VOICE_MEMO_SAMPLE\t1401\tHi",
      // no sample line at all, the last memo of the file
      u"1191\tPIT_VOICE_MEMO\t1196\tTRUE",
  }));
  CPhone phone;
  LoadFrom(phone, PIT_MESSAGES, backup);
  const auto& memos = Memos(phone);
  ASSERT_EQ(memos.GetChildCount(), 3u);
  // The title and sound of the old memo line have moved into a sample of their own, placed after
  // the record time although the title came first on the line.
  EXPECT_EQ(ChildPits(Child(memos, 0)), (std::vector<int>{PIT_VOICE_MEMO_RECORD_TIME, PIT_VOICE_MEMO_SAMPLE}));
  const auto& old = Child(Child(memos, 0), 1);
  EXPECT_EQ(Value(old, PIT_VOICE_MEMO_SAMPLE_TITLE)->GetString().str(), u"Old");
  EXPECT_EQ(Sound(Child(memos, 0)), "2,5,6");
  // The sound is 7, 8 from Hi.WAV. The 1,9 on the memo line gives way to the sample line that
  // follows.
  EXPECT_EQ(Sound(Child(memos, 1)), "2,7,8");
  // With neither title nor sound to hold, no sample is made for the last memo.
  EXPECT_EQ(ChildPits(Child(memos, 2)), (std::vector<int>{PIT_VOICE_MEMO_ALARM_STATUS}));
}

TEST_F(VoiceMemoFiles, AStoredDirectoryIsDroppedSoTheSoundComesFromBesideTheBackup) {
  // Older backups store the full path of the sound file; only its name counts, so the file beside
  // the backup is read and nothing outside the backup's directory ever is.
  WriteBytes(dir.File("T.WAV"), "\x03");
  std::filesystem::create_directory(dir.File("sub"));
  // The same name with a different byte: following the stored directory would give "1,9" instead
  // of "1,3".
  WriteBytes(dir.File("sub/T.WAV"), "\x09");
  for (const char16_t* name : {u"C:\\Backups\\T.WAV", u"../T.WAV", u"sub/T.WAV", u"/tmp/T.WAV"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    WriteBytes(backup, BackupBytes({u"1191\tPIT_VOICE_MEMO", u"1400\tPIT_VOICE_MEMO_SAMPLE\t1403\t" + std::u16string(name)}));
    CPhone phone;
    LoadFrom(phone, PIT_MESSAGES, backup);
    EXPECT_EQ(Sound(Child(Memos(phone), 0)), "1,3");
  }
}

TEST_F(VoiceMemoFiles, AMissingOrOutsideSoundFileFailsTheLoadWithCode13NamingTheBackup) {
  // Once their directories are dropped, these names still match no file beside the backup. The
  // load fails instead of giving a memo without sound.
  for (const char16_t* name : {u"gone.WAV", u"../x.WAV", u"/tmp/x.WAV", u"a\\b.WAV", u"..", u"sub/x.WAV"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    WriteBytes(backup, BackupBytes({u"1191\tPIT_VOICE_MEMO", u"1400\tPIT_VOICE_MEMO_SAMPLE\t1403\t" + std::u16string(name)}));
    CPhone phone;
    try {
      LoadFrom(phone, PIT_MESSAGES, backup);
      ADD_FAILURE() << "loaded";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_lOsError, 13);
      // The exception names the backup that was being loaded, not the sound file that could not be
      // read.
      EXPECT_EQ(e.m_strFileName, backup.c_str());
    }
  }
}

// A sound file is read only when it is a regular file of its own beside the backup: a link (to a
// file outside or to a device), a FIFO and a device fail the load at once, unread.
TEST_F(VoiceMemoFiles, ASoundFileThatIsNoRegularFileFailsTheLoadUnread) {
  ScratchDir outside;
  WriteBytes(outside.File("secret.txt"), "secret");
  std::filesystem::create_symlink(outside.File("secret.txt"), dir.File("link.WAV"));
  std::filesystem::create_symlink("/dev/zero", dir.File("zero.WAV"));
  ASSERT_EQ(::mkfifo(dir.File("fifo.WAV").c_str(), 0600), 0);
  for (const char16_t* name : {u"link.WAV", u"zero.WAV", u"fifo.WAV"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    WriteBytes(backup, BackupBytes({u"1191\tPIT_VOICE_MEMO", u"1400\tPIT_VOICE_MEMO_SAMPLE\t1403\t" + std::u16string(name)}));
    CPhone phone;
    try {
      LoadFrom(phone, PIT_MESSAGES, backup);
      ADD_FAILURE() << "loaded";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_lOsError, 13);
      EXPECT_EQ(e.m_strFileName, backup.c_str());
    }
  }
}

// Sound files are read-only and their owner's alone whatever the umask; a link that the replaced
// backup named goes as a name, and the file it led to keeps its bytes and its mode.
TEST_F(VoiceMemoFiles, SoundFilesAreTheOwnersAloneAndALinkAmongThemIsOnlyUnlinked) {
  for (const mode_t mask : {022, 077}) {
    SCOPED_TRACE(mask);
    CPhone phone;
    AddMemo(phone, u"T", {1});
    const mode_t before = ::umask(mask);
    SaveMessages(phone, backup);
    ::umask(before);
    // The second save took the next name, and the first one's file went.
    const std::string sound = mask == 022 ? "T.WAV" : "T1.WAV";
    EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", sound}));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.File(sound).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0400u);
  }
  ScratchDir outside;
  const std::string victim = outside.File("victim.WAV");
  WriteBytes(victim, "victim");
  ASSERT_EQ(::chmod(victim.c_str(), 0444), 0);
  std::filesystem::create_symlink(victim, dir.File("V.WAV"));
  WriteBytes(backup, BackupBytes({u"1400\tPIT_VOICE_MEMO_SAMPLE\t1403\tV.WAV"}));
  SaveMessages(*std::make_unique<CPhone>(), backup);
  EXPECT_FALSE(std::filesystem::is_symlink(dir.File("V.WAV")));
  EXPECT_EQ(FilesIn(Dir()), (std::set<std::string>{"messages.csv", "T1.WAV"}));
  EXPECT_EQ(ReadBytes(victim), "victim");
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(VoiceMemoFiles, ASoundFileNoByteArrayCanHoldFailsTheLoadWithCode13) {
  // A directory in its place, and a file beyond what a byte array counts: neither is read.
  std::filesystem::create_directory(dir.File("Dir.WAV"));
  { std::ofstream(dir.File("Huge.WAV")); }
  // The size is 2^32 + 3 bytes. Cut to 32 bits it would look like 3 and load as a tiny sound, so
  // the check has to use the full size.
  std::filesystem::resize_file(dir.File("Huge.WAV"), (std::uintmax_t{1} << 32) + 3);
  for (const char16_t* name : {u"Dir.WAV", u"Huge.WAV"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    WriteBytes(backup, BackupBytes({u"1191\tPIT_VOICE_MEMO", u"1400\tPIT_VOICE_MEMO_SAMPLE\t1403\t" + std::u16string(name)}));
    CPhone phone;
    try {
      LoadFrom(phone, PIT_MESSAGES, backup);
      ADD_FAILURE() << "loaded";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_lOsError, 13);
    }
  }
}

}  // namespace

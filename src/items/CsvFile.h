// The reader and writer of the backup file's line format: one line per record, the record's
// PIT and PIT name followed by a (PIT, value text) pair per value child, all separated by TAB.
// It knows the data classes only through their property maps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "items/SoundFiles.h"
#include "platform/variant.h"

class CTextFile;
class CPhoneItem;
class CObjectPhoneItem;
class CPropertyPhoneItem;
class IFileLoadListener;

class CCsvFile {
 public:
  // Reads or writes only the subtree whose root has rootPit; the listener (may be null) hears of
  // every record and value loaded.
  CCsvFile(CTextFile& file, int rootPit, IFileLoadListener* listener);

  bool EnterObject(CPhoneItem& item);
  void LeaveObject(CPhoneItem& item);
  bool IsInsideRoot() const noexcept { return root != nullptr; }
  int GetRootPit() const noexcept { return rootPit; }

  // Saving: the leading fields of the item's line, when it is inside the root and has value rows.
  bool BeginObjectLine(CObjectPhoneItem& item);
  void WriteProperty(CPropertyPhoneItem& item);
  void EndLine();

  // Loading: finds the next line of this PIT (inside the root only); after the last one the file
  // stands at its start again, so the next search sees the whole file.
  bool ReadObjectLine(int pit);
  // Takes the line right after the current one when it has this PIT; otherwise the file stays
  // where it is. For a part that belongs to the line before it.
  bool ReadFollowingLine(int pit);
  // Fills the object's value children from the (PIT, value) pairs of the line just found.
  void ReadProperties(CObjectPhoneItem& item);
  int GetObjectLinesRead() const noexcept { return objectLinesRead; }
  const CTextFile& GetFile() const noexcept { return file; }

  // Saving to a temporary file: the path the backup will have once complete, which places its
  // sound files. Then, once the new backup is in place, CommitSave; if the save fails, AbandonSave.
  void SetBackupPath(const char* path) { soundFiles.SetBackupPath(path); }
  void CommitSave() noexcept { soundFiles.Commit(); }
  void AbandonSave() noexcept { soundFiles.Abandon(); }
  CSoundFiles& GetSoundFiles() noexcept { return soundFiles; }

  // Error 13 naming the backup file.
  [[noreturn]] void ThrowFormatError() const;

  // The value text of a value, as written.
  static std::u16string FormatValue(const VARIANT& value);
  // The value that a text gives for a child of type vt; a text that does not fit is a format error.
  VARIANT ParseValue(std::u16string_view text, VARTYPE vt) const;
  static std::u16string EscapeText(std::u16string_view text);
  static std::u16string UnescapeText(std::u16string_view text);

 private:
  bool FindLine(int pit);
  // The leading PIT of the line the file stands at (kBadLine, or kEndOfLines for an empty line or
  // the end); when it is `wanted` or the line was not met before, the line is read into `line`.
  int PeekLine(int wanted);
  // Past the line just read, or past every line of the run the file stands in.
  void PassLine();
  void SkipRun();
  void RewindLines();
  int TakeLeadingPit();
  std::u16string_view NextField();
  // A field of the line just read with its escapes undone, in the line's own buffer.
  std::u16string_view UnescapeInLine(std::u16string_view field);
  VARIANT ParseArray(std::u16string_view text, VARTYPE vt) const;
  // The value text of a stored value, as FormatValue gives it.
  static void AppendValue(std::u16string& text, const CPropertyPhoneItem& item);
  LONG ParseLong(std::u16string_view text) const;

  IFileLoadListener* listener;
  CTextFile& file;
  int rootPit;
  CPhoneItem* root = nullptr;
  std::u16string line;
  std::size_t lineStart = 0;  // the unread rest of the line begins here
  std::u16string pending;     // the fields being saved, reused from value to value
  // Every search runs over the file from where the last one stopped and starts again at its top,
  // so a file is searched once per kind of record: the lines are kept as they are first read, as
  // runs of lines of one leading PIT, and later searches skip a run they do not want unread.
  static constexpr int kEndOfLines = 0;
  static constexpr int kBadLine = -1;
  static constexpr LONGLONG kFirstLineOffset = 2;  // after the byte-order mark
  struct LineRun {
    LONGLONG start;
    int pit;
    std::uint32_t count;
  };
  std::vector<LineRun> runs;  // a backup's records come grouped by kind: few runs
  std::size_t run = 0;        // the run of the line the file stands at
  std::size_t inRun = 0;      // and how many of its lines lie before that line
  LONGLONG at = 0;            // where that line begins
  LONGLONG unreadFrom = -1;   // where the first line not yet met begins; -1: where the file stands
  int objectLinesRead = 0;
  CSoundFiles soundFiles;
};

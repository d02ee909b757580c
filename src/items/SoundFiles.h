// The sound files that belong to one backup: the voice memo WAV files beside it. A save writes
// its files under names no file has yet, and only once the new backup is in place are the files
// of the backup it replaced removed, so a failed save leaves the old backup with all its sound.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/cstring.h"

class CSoundFiles {
 public:
  explicit CSoundFiles(const char* backupPath);

  // The path the backup has once it is complete; the sound files named by the backup now at that
  // path are the ones a committed save replaces.
  void SetBackupPath(const char* path);
  // The backup's directory, "" or ending with '/'.
  const std::string& GetDirectory() const noexcept { return directory; }

  // Writes a new read-only sound file of these bytes under the first name of base.WAV, base1.WAV,
  // base2.WAV ... that no file has, and answers its path. Never touches an existing file. A base
  // too long for a file name is cut at a whole character so that the numbered name fits.
  std::string WriteSoundFile(const std::string& base, const unsigned char* bytes, std::size_t size);
  // The new backup is in place: the replaced backup's sound files that it no longer names go.
  void Commit() noexcept;
  // The save failed: the sound files it wrote go; the replaced backup's files stay.
  void Abandon() noexcept;

  // The base name a title gives: the nine characters a file name cannot hold and the control
  // characters become '_', and a title that names no file (empty, or only dots) gives "VoiceMemo".
  static std::string BaseNameFromTitle(std::string_view title);
  // A name of a file in the backup's own directory: not empty, no separator, not dots only.
  static bool IsPlainFileName(std::string_view name);
  // The file name a stored name gives in the backup's own directory: whatever directory it names
  // (older backups store full paths, with '/' or '\\') is dropped. "" when no plain name is left.
  static std::string NameInBackupDirectory(std::string_view stored);

 private:
  void CollectReplacedNames();

  std::string backupPath;
  std::string directory;
  std::set<std::string> replaced;            // named by the backup this save replaces
  std::set<std::string> written;             // written by this save
  std::map<std::string, long> nextNumbers;   // per base, the number to try next
};

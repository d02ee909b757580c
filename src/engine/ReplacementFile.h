// CReplacementFile: the new version of a file, written beside it under a temporary name and put
// in its place only once complete, so that a save that fails part-way leaves the old file as it was.
#pragma once

#include "platform/cstring.h"

class CReplacementFile {
 public:
  // Creates the empty temporary file in the target's directory under a name no one can guess,
  // exclusively and never through a link, readable and writable by its owner alone whatever the
  // umask. CFileException, naming the target, when it cannot be created.
  explicit CReplacementFile(const CString& target);
  CReplacementFile(const CReplacementFile&) = delete;
  CReplacementFile& operator=(const CReplacementFile&) = delete;
  // Removes the temporary file unless it has taken the target's place.
  ~CReplacementFile();

  const CString& TempPath() const noexcept { return tempPath; }

  // Forces the temporary file to the disk and renames it over the target, which may be
  // read-only. A symbolic link at the target is replaced by the file, never written through.
  // CFileException on failure; the target is then unchanged.
  void Commit();

 private:
  CString target;
  CString tempPath;
  int fd = -1;  // the temporary file, open from its creation until the commit
  bool committed = false;
};

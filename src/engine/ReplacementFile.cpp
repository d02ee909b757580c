#include "engine/ReplacementFile.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "tslformat/BackupFormat.h"

CReplacementFile::CReplacementFile(const CString& path) : target(path) {
  // The target's name is used as given: a link there is replaced, not followed, so a save never
  // writes outside the folder it was pointed at.
  const tslformat::TemporaryFile made = tslformat::CreateTemporaryBeside(
      target.str(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  if (made.fd < 0) CFileException::ThrowErrno(made.error, target);
  fd = made.fd;
  tempPath = CString(made.path.string());
}

CReplacementFile::~CReplacementFile() {
  if (fd >= 0) ::close(fd);
  if (!committed) ::unlink(tempPath);
}

void CReplacementFile::Commit() {
  // The writer wrote through a descriptor of its own; this one names the same file.
  if (::fsync(fd) != 0) {
    const int err = errno;
    AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(Win32FromErrno(err)), target);
  }
  ::close(fd);
  fd = -1;
  // rename replaces a read-only target too: the engine replaces its own read-only backups.
  if (::rename(tempPath, target) != 0) {
    const auto error = static_cast<LONG>(tsl::platform::Win32FromPathErrno(errno, target));
    AfxThrowFileException(CFileException::OsErrorToException(error), error, target);
  }
  committed = true;
}

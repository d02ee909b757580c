/*
 * Replaces a file in two steps around the caller's own writing. The constructor reserves an empty
 * temporary file and closes it, the caller fills it through TempPath(), and Commit() syncs and
 * renames it. Without a successful Commit() the destructor deletes it.
 */
#include "engine/ReplacementFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exceptions.h"
#include "platform/files.h"

namespace {

CString ResolvedTarget(const CString& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path.str(), ec)) return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path.str(), ec);
  // If the link can't be resolved, the path is used as given.
  return ec ? path : CString(resolved.string());
}

}  // namespace

CReplacementFile::CReplacementFile(const CString& path) : target(ResolvedTarget(path)) {
  struct stat old {};
  const bool replacing = ::stat(target, &old) == 0 && S_ISREG(old.st_mode);
  std::mt19937 random{std::random_device{}()};
  for (int attempt = 0;; ++attempt) {
    CString candidate = target;
    candidate.AppendFormat(".~%08x", static_cast<unsigned>(random()));
    const int fd = ::open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The owner must be able to write it until the save is done.
      if (replacing) ::fchmod(fd, (old.st_mode & 07777) | S_IWUSR);
      ::close(fd);
      tempPath = candidate;
      return;
    }
    // Only a name already taken is retried, with a new random suffix, and the hundredth failure
    // throws.
    if (errno != EEXIST || attempt == 99) CFileException::ThrowErrno(errno, target);
  }
}

CReplacementFile::~CReplacementFile() {
  if (!committed) ::unlink(tempPath);
}

void CReplacementFile::Commit() {
  const int fd = ::open(tempPath, O_RDONLY | O_CLOEXEC);
  // The sync comes before the rename, so the target's name never moves to data not yet flushed.
  if (fd < 0 || ::fsync(fd) != 0) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(Win32FromErrno(err)), target);
  }
  ::close(fd);
  // The engine replaces its own read-only backups; the attribute comes back if that fails.
  const DWORD attributes = GetFileAttributesA(target);
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
  if (!MoveFileExA(tempPath, target, MOVEFILE_REPLACE_EXISTING)) {
    // The error is read first because restoring the attribute could overwrite it.
    const auto error = static_cast<LONG>(GetLastError());
    if (readOnly) SetFileAttributesA(target, FILE_ATTRIBUTE_READONLY);
    AfxThrowFileException(CFileException::OsErrorToException(error), error, target);
  }
  // The temporary name is gone now, so the destructor must not unlink it.
  committed = true;
}

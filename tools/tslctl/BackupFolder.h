// A backup folder as several runs may meet it: one writer at a time and any number of readers
// (a lock on the folder itself), a backup that replaces an earlier one whole or not at all (it is
// written beside the folder and swapped in), and reads that take only regular files inside the
// folder, so that a link, a FIFO or a device planted there is refused before anything is read.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tslctl {

// ---- Folders tslctl makes ---------------------------------------------------------------------

// Makes `dir` and every missing folder above it with mode 0700, whatever the umask: a backup
// holds passwords. Returns the topmost folder it made, or an empty path when `dir` was there.
// Throws CFailure naming the folder that cannot be made.
std::filesystem::path MakePrivateFolders(const std::filesystem::path& dir);

class CFolderLock;
// A folder a command writes into: made private where it is missing, locked for writing, and named
// in a warning when it was there and others may read it. Throws CFailure.
std::unique_ptr<CFolderLock> OpenFolderForWriting(const std::filesystem::path& dir);

// ---- One writer, many readers -----------------------------------------------------------------

enum class FolderAccess {
  Read,   // restore, verify, memory, sim-fit, export's input, copy: many at once
  Write,  // backup, import, export's output: alone
};

// How long a run waits for a folder another run holds: TSL_LOCK_WAIT_MS milliseconds when set,
// else five seconds.
std::chrono::milliseconds LockWait();

// A lock (flock) on the folder's own descriptor, held until destruction. The folder named by a
// symbolic link is the one locked and the one the other functions work on (RealPath()). A backup
// swaps a new folder in under the name, so after locking, the name must still lead to the locked
// folder; otherwise the lock is taken again on what it leads to now.
class CFolderLock {
 public:
  // Waits up to `wait` (LockWait() when none) for the lock, then throws CFailure naming the
  // folder and, where /proc/locks tells, the program that holds it. A folder that is not there
  // is "no folder DIR", one that is not a folder "DIR is not a folder".
  CFolderLock(const std::filesystem::path& dir, FolderAccess access,
              std::optional<std::chrono::milliseconds> wait = std::nullopt);
  ~CFolderLock();
  CFolderLock(const CFolderLock&) = delete;
  CFolderLock& operator=(const CFolderLock&) = delete;

  const std::filesystem::path& Path() const { return path_; }          // as the person gave it
  const std::filesystem::path& RealPath() const { return realPath_; }  // no link in it
  FolderAccess Access() const { return access_; }
  int Fd() const { return fd_; }
  mode_t Mode() const { return mode_; }  // the permission bits the folder had when locked
  // "tslctl: warning: DIR can be read by other users (mode 0755)" when group or others may list
  // or enter the folder, else "".
  std::string OthersMayReadWarning() const;
  // That warning on standard error, if there is one.
  void WarnIfOthersMayRead() const;

 private:
  friend class CStagedBackup;
  // After the swap: the lock on the new folder (already held on `fd`) replaces the old one's.
  void Adopt(int fd);

  std::filesystem::path path_;
  std::filesystem::path realPath_;
  FolderAccess access_;
  int fd_ = -1;
  mode_t mode_ = 0;
};

// Who holds a lock on the folder or file with this device and inode, as "tslctl backup, pid 42";
// "" when that cannot be told.
std::string LockHolder(dev_t device, ino_t inode);

// ---- A backup replaced whole ------------------------------------------------------------------

// A new backup of a locked folder DIR, staged in a sibling folder `.DIR.tslctl-XXXXXX` (0700)
// that holds hard links to every file of DIR: the engine and the manifest writer write there as
// they would in DIR, and Commit swaps the two folders in one step (RENAME_EXCHANGE) and removes
// the earlier one. A run killed at any point leaves DIR as it was, or holding the new backup.
// Where staging cannot be done (the filesystem cannot exchange, DIR holds a folder or is owned
// by another user, its parent cannot be written), WorkDir() is DIR itself: the files are then
// replaced one by one as before, and InPlaceReason() says why.
class CStagedBackup {
 public:
  // `lock` must be a Write lock. Removes what killed backups left first (RemoveLeftovers).
  explicit CStagedBackup(CFolderLock& lock);
  // Without Commit, the staging folder goes and DIR stays as it was.
  ~CStagedBackup();
  CStagedBackup(const CStagedBackup&) = delete;
  CStagedBackup& operator=(const CStagedBackup&) = delete;

  // Where the new backup's files are written and read back for the manifest. Its files are the
  // earlier backup's too (hard links): they must be replaced (a new file renamed over them, as
  // the engine and the atomic writer do), never opened for writing.
  const std::filesystem::path& WorkDir() const { return workDir_; }
  // Whether the files go to a folder of their own (until Commit), not into DIR.
  bool Staged() const { return staged_ && !committed_; }
  const std::string& InPlaceReason() const { return inPlaceReason_; }
  // Gives the staged folder DIR's mode and swaps it in; the earlier backup is removed. Nothing
  // to do in place. Throws CFailure (DIR then still holds the earlier backup).
  void Commit();

 private:
  // "" once the staging folder holds DIR's files, else why DIR is written in place.
  std::string Stage();
  void Discard() noexcept;

  CFolderLock& lock_;
  int parentFd_ = -1;
  int stagingFd_ = -1;
  std::string stagingName_;
  std::filesystem::path workDir_;
  std::string inPlaceReason_;
  bool staged_ = false;
  bool committed_ = false;
};

// What killed backups left: the temporary files inside DIR (the engine's `NAME.csv.~XXXXXXXX`,
// the atomic writer's `.backup.json.*` and `.NAME.csv.*`) and the staging folders beside it
// (`.DIR.tslctl-XXXXXX`, this user's, whose lock no run holds).
std::vector<std::filesystem::path> Leftovers(const CFolderLock& lock);
// Removes them; under a Write lock only. Returns what it removed.
std::vector<std::filesystem::path> RemoveLeftovers(const CFolderLock& lock);
// Whether `name` is one of the temporary files a save in the folder makes.
bool IsTemporaryName(const std::string& name);

// A test hook, not timing: with TSL_TEST_KILL_AT=N in the environment, the N-th call of the run
// raises SIGKILL (after naming `where` on standard error). A backup calls it at every boundary
// of its save: before and after each file's placement, before the manifest, before and after
// the swap.
void KillPoint(const char* where);

// ---- Reads from a backup folder ---------------------------------------------------------------

// Opens dir/name for reading when it is a regular file inside dir: `name` is a plain file name,
// the last step follows no link, and the type is checked on the opened descriptor (opened
// without blocking, so that a FIFO cannot hang the run, which is cleared again afterwards).
// Returns the descriptor, or -1 with `problem` set to what is wrong, said of "it" ("it is
// missing", "it is a FIFO, not a regular file") and errno to ENOENT for a missing file.
int OpenInFolder(const std::filesystem::path& dir, const std::string& name, std::string& problem);

// "" when dir/name is a regular file inside dir that can be opened, else the problem as
// OpenInFolder gives it. For the files a manifest names, before the engine is given them.
std::string ProblemReading(const std::filesystem::path& dir, const std::string& name);

// A file of a backup folder, opened with OpenInFolder and closed at destruction.
class CFolderFile {
 public:
  CFolderFile(const std::filesystem::path& dir, const std::string& name);
  ~CFolderFile();
  CFolderFile(const CFolderFile&) = delete;
  CFolderFile& operator=(const CFolderFile&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  bool Missing() const { return missing_; }
  const std::string& Problem() const { return problem_; }
  int Fd() const { return fd_; }
  // The whole file; false (and Problem() set) when it cannot be read or holds more than `limit`
  // bytes.
  bool ReadAll(std::string& bytes, std::uintmax_t limit);

 private:
  int fd_ = -1;
  bool missing_ = false;
  std::string problem_;
};

}  // namespace tslctl

/*
 * Guards a backup folder with flock and replaces its contents as a whole. A writer takes an
 * exclusive lock, fills a hidden sibling folder that starts as hard links to the present files,
 * then exchanges the two names in one system call and removes the old folder. The lock moves to
 * the new folder with the swap, so a waiting run has to check that the name still leads to what it
 * locked. Where a swap cannot work, the writer uses the folder itself and keeps the reason. The
 * rest cleans up after killed runs and opens single files for reading without leaving the folder.
 */
#include "tslctl/BackupFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tslctl/Failure.h"
#include "tslformat/BackupFormat.h"
#include "tslctl/Format.h"

#ifndef RENAME_EXCHANGE
// A fallback for C library headers without the constant; the calls below go through syscall(), so
// they need no renameat2 wrapper either.
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace fs = std::filesystem;

namespace tslctl {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Inode numbers repeat across filesystems, so only device and inode together identify a file.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Closes a descriptor when it goes out of scope.
struct CFd {
  explicit CFd(int value = -1) : fd(value) {}
  ~CFd() {
    if (fd >= 0) ::close(fd);
  }
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  // Hands the descriptor to the caller and leaves -1 behind, so the destructor does not close what
  // now has another owner.
  int Release() { return std::exchange(fd, -1); }
  int fd;
};

// The names in the folder open on `fd`, read through a descriptor of their own so that the
// offset of `fd` is left alone.
std::vector<std::string> NamesIn(int fd) {
  std::vector<std::string> names;
  // A dup() would share the read offset with `fd`; opening "." anew does not. A folder that cannot
  // be opened gives the same empty list as an empty one.
  const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return names;
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    ::close(own);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes parent/name and what it holds, without following links. Folders this user owns are
// made writable first: a backup folder may have been read-only.
void RemoveTree(int parentFd, const std::string& name) {
  // O_NOFOLLOW with O_DIRECTORY makes this fail on a link or a plain file, and the unlink below
  // then removes that entry itself, not what a link points to.
  const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ::unlinkat(parentFd, name.c_str(), 0);
    return;
  }
  ::fchmod(fd, S_IRWXU);
  // The names are collected before the first removal, so deleting entries cannot disturb the
  // listing.
  for (const std::string& entry : NamesIn(fd)) {
    struct stat st {};
    if (::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      RemoveTree(fd, entry);
    } else {
      ::unlinkat(fd, entry.c_str(), 0);
    }
  }
  ::close(fd);
  ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

std::string WaitText(std::chrono::milliseconds wait) {
  const long long ms = wait.count();
  // Whole seconds are shortened: 5000 gives "5 s", while 1500 gives "1500 ms" and 0 gives "0 ms".
  return ms > 0 && ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The words of /proc/PID/cmdline.
std::vector<std::string> CommandLineOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> words;
  // The kernel ends each argument with a NUL byte, hence the delimiter. A process that is already
  // gone gives no words.
  for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
  return words;
}

struct Holder {
  long pid = 0;
  bool writing = false;
};

// The holders of flock locks on this file, from /proc/locks ("1: FLOCK ADVISORY WRITE 42 fe:00:123 0 EOF");
// the lines of runs still waiting ("1: -> FLOCK ...") are not holders.
std::vector<Holder> HoldersOf(dev_t device, ino_t inode) {
  std::vector<Holder> holders;
  std::ifstream in("/proc/locks");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string id, kind, mode, access, file;
    long pid = 0;
    if (!(words >> id >> kind) || kind == "->") continue;
    if (!(words >> mode >> access >> pid >> file) || pid <= 0) continue;
    unsigned major = 0, minor = 0;
    unsigned long long number = 0;
    // Device numbers are hexadecimal and the inode is decimal: "fe:00:123" is major 254, minor 0,
    // inode 123.
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &number) != 3) continue;
    if (major == ::major(device) && minor == ::minor(device) && number == static_cast<unsigned long long>(inode)) {
      holders.push_back({pid, access == "WRITE"});
    }
  }
  return holders;
}

// Names only the program and, for tslctl, the first argument that is a known command, so options
// before it are passed over and paths are left out: "tslctl -x backup dir" under pid 42 becomes
// "tslctl backup, pid 42".
std::string Describe(long pid) {
  static const char* const kCommands[] = {"backup", "restore", "verify", "memory", "sim-fit", "export", "import",
                                          "copy",   "erase",   "info",   "clock",  "support", "script"};
  const std::vector<std::string> words = CommandLineOf(pid);
  if (words.empty()) return "pid " + std::to_string(pid);
  std::string program = fs::path(words[0]).filename().string();
  if (program == "tslctl") {
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (std::find(std::begin(kCommands), std::end(kCommands), words[i]) != std::end(kCommands)) {
        program += " " + words[i];
        break;
      }
    }
  }
  return program + ", pid " + std::to_string(pid);
}

bool IsStagingName(const std::string& name, const std::string& folder) {
  const std::string prefix = "." + folder + ".tslctl-";
  // mkdtemp puts six characters in place of the X's in Stage(), so the length must match exactly:
  // for the folder "phone" the prefix has 14 characters and a staging name 20. The two patterns
  // must change together.
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// The staging folders beside the locked one that no run holds, with the parent open on `parentFd`.
std::vector<std::string> StaleStagingNames(const CFolderLock& lock, int parentFd) {
  std::vector<std::string> stale;
  const std::string folder = lock.RealPath().filename().string();
  for (const std::string& name : NamesIn(parentFd)) {
    if (!IsStagingName(name, folder)) continue;
    struct stat st {};
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid()) {
      continue;
    }
    // Declared inside the loop so that each turn closes it, which also drops the test lock.
    const CFd fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A run that is writing holds its staging folder locked; a shared test lock tells without
    // keeping it from anyone for longer than this call.
    if (fd.fd >= 0 && ::flock(fd.fd, LOCK_SH | LOCK_NB) == 0) stale.push_back(name);
  }
  return stale;
}

// The temporary files inside the locked folder.
std::vector<std::string> TemporaryNames(const CFolderLock& lock) {
  std::vector<std::string> names;
  for (const std::string& name : NamesIn(lock.Fd())) {
    struct stat st {};
    // Folders are left out even when their name fits, since RemoveLeftovers unlinks these names as
    // files.
    if (IsTemporaryName(name) && ::fstatat(lock.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(st.st_mode)) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

// ---- Folders tslctl makes ---------------------------------------------------------------------

fs::path MakePrivateFolders(const fs::path& dir) {
  // Returns the topmost folder it had to make, or an empty path when all were there. With /a
  // present and /a/b/c asked for, b and c are made and /a/b is returned. The path is made absolute
  // and normal first, so that the loop can build it piece by piece from the root.
  std::error_code error;
  const fs::path full = fs::absolute(dir, error).lexically_normal();
  if (error) throw CFailure("cannot create " + dir.string() + ": " + error.message());
  fs::path topmost, partial;
  for (const fs::path& piece : full) {
    // A trailing slash leaves an empty last piece.
    if (piece.empty()) continue;
    partial /= piece;
    // Trying mkdir first, rather than looking first, leaves no gap in which another process could
    // make the folder unnoticed; EEXIST is then sorted out below.
    if (::mkdir(partial.c_str(), S_IRWXU) == 0) {
      // mkdir takes the umask off; a umask such as 0277 would leave the owner unable to write.
      if (::chmod(partial.c_str(), S_IRWXU) != 0) {
        throw CFailure("cannot create " + partial.string() + ": " + ErrnoText(errno));
      }
      if (topmost.empty()) topmost = partial;
      continue;
    }
    // Saved before stat() can overwrite it. That stat() follows links, so a link to a folder
    // counts as a folder.
    const int err = errno;
    struct stat st {};
    if (err != EEXIST) throw CFailure("cannot create " + partial.string() + ": " + ErrnoText(err));
    if (::stat(partial.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      throw CFailure("cannot create " + dir.string() + ": " + partial.string() + " is not a folder");
    }
  }
  return topmost;
}

// ---- One writer, many readers -----------------------------------------------------------------

std::chrono::milliseconds LockWait() {
  if (const char* text = std::getenv("TSL_LOCK_WAIT_MS"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long long ms = std::strtoll(text, &end, 10);
    // The whole text must be a number that is not negative: "250" waits 250 ms, "5s" falls back to
    // the default, and anything above an hour is cut to an hour. Zero is allowed and means no
    // waiting.
    if (*end == '\0' && ms >= 0) return std::chrono::milliseconds(std::min(ms, 3600LL * 1000));
  }
  return std::chrono::seconds(5);
}

std::string LockHolder(dev_t device, ino_t inode) {
  const std::vector<Holder> holders = HoldersOf(device, inode);
  if (holders.empty()) return "";
  std::string text;
  for (const Holder& holder : holders) text += (text.empty() ? "" : "; ") + Describe(holder.pid);
  return text;
}

CFolderLock::CFolderLock(const fs::path& dir, FolderAccess access, std::optional<std::chrono::milliseconds> wait)
    : path_(dir), access_(access) {
  const std::chrono::milliseconds patience = wait ? *wait : LockWait();
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::milliseconds(2);
  int moved = 0, lastLooks = 0;
  for (;;) {
    // The folder is opened by name again in every round, because a swap may have put another one
    // there since the last.
    CFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd < 0) {
      const int err = errno;
      if (err == ENOENT) throw CFailure("no folder " + dir.string());
      if (err == ENOTDIR) throw CFailure(dir.string() + " is not a folder");
      throw CFailure("cannot open " + dir.string() + ": " + ErrnoText(err));
    }
    struct stat locked {};
    if (::fstat(fd.fd, &locked) != 0) throw CFailure("cannot open " + dir.string() + ": " + ErrnoText(errno));
    // The lock is asked for without blocking, as a blocking flock could not keep to the deadline.
    const int operation = access == FolderAccess::Write ? LOCK_EX : LOCK_SH;
    const bool held = ::flock(fd.fd, operation | LOCK_NB) == 0;
    const int err = errno;
    // Where the filesystem keeps no locks there is nothing to wait for.
    if (held || (err != EWOULDBLOCK && err != EINTR)) {
      char real[PATH_MAX];
      struct stat now {};
      // A lock belongs to the folder that was opened, not to its name. Only when the name still
      // leads to the same device and inode does this lock guard what others will find there.
      if (::realpath(dir.c_str(), real) != nullptr && ::stat(real, &now) == 0 && SameFile(now, locked)) {
        fd_ = fd.Release();
        realPath_ = real;
        // Kept from the moment of locking: Commit() gives this mode to the new folder, and the
        // warning about other readers is judged by it.
        mode_ = locked.st_mode & 07777;
        return;
      }
      // A backup swapped a new folder in under the name while this run waited: lock that one.
      if (++moved == 1000) throw CFailure(dir.string() + " keeps changing while it is being locked");
      // Leaving this round closes `fd` and with it the lock on the folder that was swapped out.
      continue;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      const std::vector<Holder> holders = HoldersOf(locked.st_dev, locked.st_ino);
      // The holder may have swapped a new folder in or let go just now: look once more before
      // giving up, so that the refusal can name who holds the folder now.
      struct stat now {};
      const bool swapped = ::stat(dir.c_str(), &now) == 0 && !SameFile(now, locked);
      // At most three extra rounds in all, taken without sleeping since the deadline has already
      // passed.
      if ((swapped || holders.empty()) && ++lastLooks <= 3) continue;
      if (holders.empty()) {
        throw CFailure(dir.string() + " is in use by another program; gave up waiting for it after " +
                       WaitText(patience));
      }
      throw CFailure(dir.string() + " is being " + (holders.front().writing ? "written" : "read") + " by " +
                     LockHolder(locked.st_dev, locked.st_ino) + "; gave up waiting for it after " + WaitText(patience));
    }
    // Never sleeps past the deadline; the pauses grow as 2, 4, 8, 16, 32 and then 50 ms.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, left));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

CFolderLock::~CFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

// Takes ownership of `fd`, which must already carry the lock on the new folder. Closing the old
// descriptor gives up the lock on the old one.
void CFolderLock::Adopt(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

void CFolderLock::WarnIfOthersMayRead() const {
  if (const std::string warning = OthersMayReadWarning(); !warning.empty()) {
    std::fprintf(stderr, "%s\n", Printable(warning).c_str());
  }
}

std::unique_ptr<CFolderLock> OpenFolderForWriting(const fs::path& dir) {
  // If any folder was made, the last one was made too, with mode 0700, so only a folder that was
  // already there can need the warning.
  const bool made = !MakePrivateFolders(dir).empty();
  auto lock = std::make_unique<CFolderLock>(dir, FolderAccess::Write);
  if (!made) lock->WarnIfOthersMayRead();
  return lock;
}

std::string CFolderLock::OthersMayReadWarning() const {
  // Looks at read and search permission for group and others, not at write permission: 0750 is
  // warned of, 0700 is not.
  if ((mode_ & (S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH)) == 0) return "";
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(mode_ & 07777));
  return "tslctl: warning: " + path_.string() + " can be read by other users (mode " + mode + ")";
}

// ---- A backup replaced whole ------------------------------------------------------------------

CStagedBackup::CStagedBackup(CFolderLock& lock) : lock_(lock), workDir_(lock.Path()) {
  if (lock.Access() != FolderAccess::Write) throw std::logic_error("a backup is staged under a Write lock only");
  // Must come before Stage(), so that files a killed run left in the folder are not linked into
  // the new backup.
  RemoveLeftovers(lock);
  // Stage() returns the end of a sentence that starts with the folder's path, or nothing on
  // success. After a failure workDir_ is still the locked folder, so the caller goes on writing
  // there.
  if (const std::string why = Stage(); !why.empty()) {
    Discard();
    inPlaceReason_ = lock.Path().string() + " " + why;
  } else {
    staged_ = true;
  }
}

std::string CStagedBackup::Stage() {
  const fs::path parent = lock_.RealPath().parent_path();
  const std::string name = lock_.RealPath().filename().string();
  // The root folder is its own parent and can have no sibling.
  if (name.empty() || parent == lock_.RealPath()) return "has no folder above it";
  parentFd_ = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd_ < 0) return "lies in a folder that cannot be opened: " + ErrnoText(errno);
  struct stat dir {};
  if (::fstat(lock_.Fd(), &dir) != 0) return "cannot be examined: " + ErrnoText(errno);
  // The swapped-in folder would be this user's, not the owner's.
  if (dir.st_uid != ::geteuid()) return "belongs to another user";

  // The new folder has to be a sibling, because a rename cannot cross filesystems. The leading dot
  // keeps it out of plain listings.
  std::string pattern = (parent / ("." + name + ".tslctl-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return "has no room beside it for a new one: " + ErrnoText(errno);
  stagingName_ = fs::path(pattern).filename().string();
  stagingFd_ = ::openat(parentFd_, stagingName_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (stagingFd_ < 0) {
    const int err = errno;
    ::unlinkat(parentFd_, stagingName_.c_str(), AT_REMOVEDIR);
    return "has no room beside it for a new one: " + ErrnoText(err);
  }
  // Held until the run ends, so that no cleanup takes it for a killed run's; a wait here is
  // only ever for another run's momentary look.
  ::flock(stagingFd_, LOCK_EX);
  struct stat staging {};
  // A mount point differs in device from the folders beside it, and its name cannot be exchanged
  // with theirs.
  if (::fstat(stagingFd_, &staging) != 0 || staging.st_dev != dir.st_dev) return "is a filesystem of its own";
  // Whether this filesystem can exchange two names, tried on two folders of the staging folder.
  if (::mkdirat(stagingFd_, ".a", S_IRWXU) != 0 || ::mkdirat(stagingFd_, ".b", S_IRWXU) != 0) {
    return "has no room beside it for a new one: " + ErrnoText(errno);
  }
  // Tried now so that a filesystem without this operation is found out before the backup is
  // written, not at Commit().
  const long exchanged = ::syscall(SYS_renameat2, stagingFd_, ".a", stagingFd_, ".b", RENAME_EXCHANGE);
  // Saved before the two removals can change errno.
  const int exchangeError = errno;
  ::unlinkat(stagingFd_, ".a", AT_REMOVEDIR);
  ::unlinkat(stagingFd_, ".b", AT_REMOVEDIR);
  if (exchanged != 0) return "lies on a filesystem that cannot swap folders (" + ErrnoText(exchangeError) + ")";

  // Hard links give the new folder all earlier files without copying. Both names share one inode,
  // so a file here must be replaced by a new one under its name; writing into it would alter the
  // earlier backup as well.
  for (const std::string& entry : NamesIn(lock_.Fd())) {
    struct stat st {};
    if (::fstatat(lock_.Fd(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Folders cannot be hard-linked, so a single subfolder is enough to rule out staging.
    if (S_ISDIR(st.st_mode)) return "holds a folder, " + entry;
    // A link is linked as itself, never followed.
    if (::linkat(lock_.Fd(), entry.c_str(), stagingFd_, entry.c_str(), 0) != 0) {
      return "holds " + entry + ", which cannot be linked: " + ErrnoText(errno);
    }
  }
  // Set last, so that every earlier return leaves the work in the locked folder.
  workDir_ = parent / stagingName_;
  return "";
}

CStagedBackup::~CStagedBackup() {
  if (!committed_) Discard();
  if (stagingFd_ >= 0) ::close(stagingFd_);
  if (parentFd_ >= 0) ::close(parentFd_);
}

void CStagedBackup::Discard() noexcept {
  if (stagingFd_ < 0) return;
  // The tree goes while its lock is still held, so another run's cleanup does not take it up at
  // the same time. Setting the descriptor to -1 makes a second call, from the destructor, do
  // nothing.
  RemoveTree(parentFd_, stagingName_);
  ::close(stagingFd_);
  stagingFd_ = -1;
}

void CStagedBackup::Commit() {
  if (committed_) return;
  // Without staging the files were written straight into the folder and there is nothing to swap.
  if (!staged_) {
    committed_ = true;
    return;
  }
  const std::string name = lock_.RealPath().filename().string();
  // Always throws, so the code after a call to it runs only when the step succeeded. The
  // destructor then discards the staging folder.
  const auto fail = [&](const std::string& why) {
    throw CFailure("cannot put the new backup in place of " + lock_.Path().string() + ": " + why +
                   "; the earlier backup is kept as it was");
  };
  KillPoint("before the swap");
  // mkdtemp made the folder with mode 0700; it takes on the mode of the folder it replaces.
  if (::fchmod(stagingFd_, lock_.Mode()) != 0) fail(ErrnoText(errno));
  struct stat locked {}, named {};
  // The swap goes by name, so the name must still mean the locked folder; otherwise some other
  // folder would be swapped out and then deleted.
  if (::fstat(lock_.Fd(), &locked) != 0 || ::fstatat(parentFd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(locked, named)) {
    fail("the folder was moved while the backup was written");
  }
  // The exchange is atomic: whoever opens the name gets either the whole old folder or the whole
  // new one.
  if (::syscall(SYS_renameat2, parentFd_, stagingName_.c_str(), parentFd_, name.c_str(), RENAME_EXCHANGE) != 0) {
    fail(ErrnoText(errno));
  }
  // Set at once, since from here the staging name stands for the earlier backup and the destructor
  // must not treat the run as abandoned.
  committed_ = true;
  ::fsync(parentFd_);
  KillPoint("after the swap");
  // The earlier backup now has the staging name, and the lock moves to the new folder.
  RemoveTree(parentFd_, stagingName_);
  // The staging descriptor has held an exclusive lock since Stage(), so the folder under the real
  // name is not unlocked at any point. Exchanging in -1 keeps the destructor from closing it too.
  lock_.Adopt(std::exchange(stagingFd_, -1));
  workDir_ = lock_.Path();
}

bool IsTemporaryName(const std::string& name) { return tslformat::IsTemporaryFileName(name); }

// Finds by the same two searches what RemoveLeftovers would take away, but deletes nothing and so
// asks for no Write lock.
std::vector<fs::path> Leftovers(const CFolderLock& lock) {
  std::vector<fs::path> found;
  for (const std::string& name : TemporaryNames(lock)) found.push_back(lock.Path() / name);
  const fs::path parent = lock.RealPath().parent_path();
  const CFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parentFd.fd < 0) return found;
  for (const std::string& name : StaleStagingNames(lock, parentFd.fd)) found.push_back(parent / name);
  return found;
}

std::vector<fs::path> RemoveLeftovers(const CFolderLock& lock) {
  if (lock.Access() != FolderAccess::Write) throw std::logic_error("leftovers are removed under a Write lock only");
  std::vector<fs::path> removed;
  for (const std::string& name : TemporaryNames(lock)) {
    // Only files that were really removed are reported.
    if (::unlinkat(lock.Fd(), name.c_str(), 0) == 0) removed.push_back(lock.Path() / name);
  }
  const fs::path parent = lock.RealPath().parent_path();
  const CFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parentFd.fd < 0) return removed;
  for (const std::string& name : StaleStagingNames(lock, parentFd.fd)) {
    RemoveTree(parentFd.fd, name);
    removed.push_back(parent / name);
  }
  return removed;
}

void KillPoint(const char* where) {
  static const long killAt = [] {
    const char* text = std::getenv("TSL_TEST_KILL_AT");
    return text == nullptr ? 0L : std::strtol(text, nullptr, 10);
  }();
  static std::atomic<long> reached{0};
  // Points are counted over the whole process and only an exact match stops it. With 2, if the
  // first two points reached are those of Commit(), the run passes "before the swap" and dies at
  // "after the swap".
  if (killAt <= 0 || ++reached != killAt) return;
  std::fprintf(stderr, "tslctl: test hook: killed %s\n", where);
  std::fflush(stderr);
  // SIGKILL runs no destructors, so the staging folder stays behind just as after a real kill.
  std::raise(SIGKILL);
}

// ---- Reads from a backup folder ---------------------------------------------------------------

int OpenInFolder(const fs::path& dir, const std::string& name, std::string& problem) {
  // The name must be a single path component, since a slash or ".." could lead out of the folder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    problem = "its name \"" + name + "\" is no file name inside the folder";
    // Callers tell a missing file by errno, so a refused name must not leave an old ENOENT there.
    errno = EINVAL;
    return -1;
  }
  // A plain name in the folder, opened as a regular file only: never a link, a FIFO or a device.
  const tslformat::OpenedFile opened = tslformat::OpenRegularFile((dir.empty() ? fs::path(".") : dir) / name);
  // The caller owns the descriptor from here and must close it.
  if (opened.fd >= 0) return opened.fd;
  if (opened.error == ENOENT) {
    std::error_code error;
    problem = fs::is_directory(dir.empty() ? fs::path(".") : dir, error)
                  ? "it is missing"
                  : "it is missing (there is no folder " + dir.string() + ")";
  } else if (!opened.refusal.empty()) {
    problem = "it is " + std::string(opened.refusal) + ", not a regular file inside the backup's folder";
  } else {
    problem = "it cannot be opened: " + ErrnoText(opened.error);
  }
  // Set last, because the folder check and the building of the text may have changed errno.
  errno = opened.error;
  return -1;
}

// Tells only whether the file can be opened; its contents are not read.
std::string ProblemReading(const fs::path& dir, const std::string& name) {
  std::string problem;
  const int fd = OpenInFolder(dir, name, problem);
  if (fd < 0) return problem;
  ::close(fd);
  return "";
}

CFolderFile::CFolderFile(const fs::path& dir, const std::string& name) {
  fd_ = OpenInFolder(dir, name, problem_);
  // Relies on OpenInFolder leaving the cause in errno, so nothing may come between the two calls.
  missing_ = fd_ < 0 && errno == ENOENT;
}

CFolderFile::~CFolderFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool CFolderFile::ReadAll(std::string& bytes, std::uintmax_t limit) {
  bytes.clear();
  if (fd_ < 0) return false;
  struct stat st {};
  // Refuses by the stated size before reading anything; the count kept in the loop is what finally
  // enforces the limit.
  if (::fstat(fd_, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > limit) {
    problem_ = "it holds " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(limit) +
               " it may have";
    return false;
  }
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    // A signal interrupted the read before any data came, so it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem_ = "it cannot be read: " + ErrnoText(errno);
      return false;
    }
    if (got == 0) return true;
    // It may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      problem_ = "it holds more than the " + std::to_string(limit) + " bytes it may have";
      return false;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace tslctl

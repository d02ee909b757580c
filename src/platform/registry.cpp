/*
 * Answers the Win32 registry calls from a cached tree of one text file. A typical call splits its
 * subkey path, takes the store's mutex, looks up the handle and refreshes the cache if the path or
 * the file's identity changed; a read then copies out of the cached tree. A change runs on a copy
 * of the tree, taken after a second refresh under a lock file shared between processes, and the
 * copy becomes the cache only once it is on disk. Handles hold key names, so they outlast the
 * trees they are resolved in. Load and write failures are kept as text for the message functions.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/messages.h"
#include "platform/regfile.h"

using tsl::registry::RegKey;
using tsl::registry::RegTree;
using tsl::registry::RegValue;
using tsl::registry::RootKey;

// A handle names its key by path rather than pointing into the tree: the tree is replaced on
// every reload, and a key another process deleted must show as ERROR_KEY_DELETED.
struct RegKeyHandle {
  RootKey root;
  // Key names from the root downwards; empty for the root itself.
  std::vector<std::string> path;
};

namespace {

// The predefined handles are recognised by address and are not in the store's table, so closing
// one must not try to erase or free it.
RegKeyHandle classesRoot{RootKey::ClassesRoot, {}};
RegKeyHandle localMachine{RootKey::LocalMachine, {}};

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// One integer makes times easy to compare and to step by 1 ns: 5 s and 20 ns become 5'000'000'020.
std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// What identifies one version of the registry file.
struct FileIdentity {
  // The default state stands for a missing file, so two looks at an absent file compare equal and
  // the cached empty tree stays valid.
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0;  // ns
  bool operator==(const FileIdentity&) const = default;

  static FileIdentity Of(const struct stat& st) { return {true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim)}; }
};

// Owns one descriptor and closes it on scope exit; a negative number means none is held. Copying
// is deleted because two owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Hands the descriptor to the caller, so the destructor no longer closes it.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Reads a file whole; the errno of the failure, or 0.
int ReadWholeFile(const std::string& path, std::string& text, FileIdentity* identity) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return errno;
  // Taken from the open descriptor, not the path: if another process renames a new file into place
  // meanwhile, identity and text still belong to the same file.
  if (identity) *identity = FileIdentity::Of(st);
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) return 0;
    // A read interrupted by a signal falls through both tests and is tried again.
    if (n < 0 && errno != EINTR) return errno;
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Writes a temporary file beside `path`, makes it durable and renames it over `path`, so a
// reader sees the old file or the new one, never a part. Its modification time is at least
// minModified: other processes' caches tell versions apart by inode, size and time, and a
// reused inode with a coarse clock could otherwise look like the version they hold.
LONG WriteFileAtomically(const std::string& path, std::string_view text, std::int64_t minModified) {
  // The temporary file shares the target's folder because rename cannot cross file systems.
  // mkostemp replaces the six X characters in place, so temp then holds the real name.
  std::string temp = path + ".XXXXXX";
  FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return LastWin32Error();
  // Takes the error as an argument, so errno is read before unlink can overwrite it.
  auto fail = [&temp](int err) {
    ::unlink(temp.c_str());
    return static_cast<LONG>(Win32FromErrno(err));
  };
  struct stat old;
  // mkostemp creates the file with mode 0600, which would shut out other users after the rename.
  // An existing file passes on its permission bits; a new one gets 0644, and fchmod does not apply
  // the umask.
  if (::fchmod(fd.get(), ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644) != 0) return fail(errno);
  // write may take only part of the text, so the loop goes on from the bytes already accepted.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno != EINTR) return fail(errno);
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  // The access time is left alone; only the modification time is chosen here.
  timespec times[2] = {{0, UTIME_OMIT}, {}};
  ::clock_gettime(CLOCK_REALTIME, &times[1]);
  // Splits nanoseconds back into a timespec: a minimum of 5'000'000'001 gives 5 s and 1 ns.
  if (Nanoseconds(times[1]) < minModified) times[1] = {minModified / 1'000'000'000, minModified % 1'000'000'000};
  // The time is set after the last write, which would otherwise move it again, and before fsync,
  // so that it reaches the disk with the data. release() keeps the destructor from closing the
  // descriptor a second time.
  if (::futimens(fd.get(), times) != 0 || ::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) return fail(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  const std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare file name has an empty parent path, which means the current folder.
  FileDescriptor dirFd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());  // the rename is done; this only hastens it to disk
  return ERROR_SUCCESS;
}

// The exclusive advisory lock that serialises the writers of all processes.
class WriteLock {
 public:
  // Locks a separate file, since each write replaces the registry file: a lock on that would stay
  // with the old inode while another writer locked the new one. The lock ends when fd_ is closed,
  // so it lasts as long as this object.
  LONG Acquire(const std::string& path) {
    fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (fd_.get() < 0 && errno == EACCES) {
      // A lock file someone else made may be read-only to us; when there is none, the cause is
      // the folder we cannot write, not the missing file.
      fd_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
      if (fd_.get() < 0) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    }
    if (fd_.get() < 0) return LastWin32Error();
    while (::flock(fd_.get(), LOCK_EX) != 0)
      if (errno != EINTR) return LastWin32Error();
    return ERROR_SUCCESS;
  }

 private:
  FileDescriptor fd_;
};

// The cache of the registry file and the table of open handles, all behind one mutex.
class RegistryStore {
 public:
  // Never destroyed: static objects of other modules may still close keys at exit.
  static RegistryStore& Instance() {
    static RegistryStore* const store = new RegistryStore();
    return *store;
  }

  std::mutex mutex;

  // The members below expect `mutex` held.

  // Brings the cache up to date with the file; ERROR_BADDB while the file is malformed.
  LONG Refresh() {
    const std::string path = tsl::registry::RegistryPath();
    if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND, "no registry path: neither TSL_REGISTRY nor HOME is set");
    // The path is worked out afresh on each refresh, so a changed environment variable takes
    // effect at the next call and drops the cache of the former file.
    if (path != path_) {
      path_ = path;
      loaded_ = false;
    }
    struct stat st;
    FileIdentity now;
    int err = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    if (err == 0) now = FileIdentity::Of(st);
    // Errors other than ENOENT leave `now` in its default state, which equals that of a missing
    // file. Without the test of err, an unreadable file could pass for a cached missing one.
    if (loaded_ && now == identity_ && (err == 0 || err == ENOENT)) return status_;
    std::string text;
    if (err == 0) err = ReadWholeFile(path, text, &now);  // the identity of what was read
    // Covers a file that vanishes between stat and open as well: either way the result is an empty
    // registry, not an error.
    if (err == ENOENT) now = FileIdentity{};
    else if (err != 0)
      return Fail(Win32FromErrno(err), "cannot read the registry file " + path + ": " + ErrnoText(err));
    // An empty file holds no keys rather than lacking its header: nothing there to protect.
    RegTree tree;
    std::string error;
    if (!text.empty() && !tsl::registry::ParseRegText(text, path, tree, error)) {
      // The result of a malformed file is cached too. Fail clears loaded_, but the lines below set
      // it again with the file's identity, so the same text is not parsed anew and ERROR_BADDB is
      // returned until the file changes.
      Fail(ERROR_BADDB, std::move(error));
    } else {
      status_ = ERROR_SUCCESS;
      lastError_.clear();
    }
    loaded_ = true;
    identity_ = now;
    tree_ = std::move(tree);
    return status_;
  }

  // Applies change(tree, changed) to the registry under the writers' lock, on the file's
  // latest version, and writes the result if anything changed. On any failure the file and
  // the cache stay as they were.
  template <class Change>
  LONG Write(Change&& change) {
    // Besides rejecting a file that does not load before any folder or lock file is created, this
    // call sets path_, on which WriteRefreshed relies.
    if (const LONG r = Refresh(); r != ERROR_SUCCESS) return r;
    const LONG r = WriteRefreshed(change);
    if (r == ERROR_SUCCESS) writeError_.clear();
    return r;
  }

  const RegTree& Tree() const { return tree_; }
  const std::string& LastError() const { return lastError_; }
  // The last failure: a file that does not load, else the last write that failed.
  const std::string& LastFailure() const { return status_ != ERROR_SUCCESS ? lastError_ : writeError_; }
  const std::string& Path() const { return path_; }

 private:
  template <class Change>
  LONG WriteRefreshed(Change& change) {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(path_).parent_path();
    // Creates the folder first because the lock file lives in it too.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (ec) return FailWrite(static_cast<LONG>(Win32FromErrno(ec.value())), "cannot create the folder " + dir.string());
    WriteLock lock;
    if (const LONG r = lock.Acquire(path_ + ".lock"); r != ERROR_SUCCESS) {
      return FailWrite(r, "cannot lock the registry file " + path_ + " (" + path_ + ".lock)");
    }
    // Another process may have written between the first refresh and the lock. Without this second
    // look, its change would be overwritten by a tree based on the older version.
    if (const LONG r = Refresh(); r != ERROR_SUCCESS) return r;
    // The change works on a copy, so a callback that fails halfway leaves the cache untouched.
    RegTree next = tree_;
    bool changed = false;
    // Covers both a refused change and one that had nothing to do; neither touches the file. A
    // refusal such as ERROR_FILE_NOT_FOUND is not recorded in writeError_, which is for failures
    // of the folder, lock or file.
    if (const LONG r = change(next, changed); r != ERROR_SUCCESS || !changed) return r;
    // One nanosecond past the version just read, so the new file differs in time even if the clock
    // has not advanced or was set back.
    const std::int64_t minModified = identity_.exists ? identity_.modified + 1 : 0;
    if (const LONG r = WriteFileAtomically(path_, tsl::registry::FormatRegText(next), minModified); r != ERROR_SUCCESS)
      return FailWrite(r, "cannot write the registry file " + path_);
    tree_ = std::move(next);
    struct stat st;
    // Adopts the identity of the file just written, so the next call does not reload it. If stat
    // fails, loaded_ becomes false and the next call reads the file.
    loaded_ = ::stat(path_.c_str(), &st) == 0;
    if (loaded_) identity_ = FileIdentity::Of(st);
    return ERROR_SUCCESS;
  }

  // The system's message may end in line breaks, which are cut so the text stays on one line. A
  // code without a message gives "error <n>".
  LONG FailWrite(LONG code, const std::string& what) {
    std::string text = SystemMessageText(static_cast<DWORD>(code));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    writeError_ = what + ": " + (text.empty() ? "error " + std::to_string(code) : text);
    return code;
  }

 public:
  // Compares addresses without dereferencing the key, so null or a closed handle gives null unless
  // that address is in use again. The pointer stays valid while the mutex is held, since Close
  // needs it too.
  RegKeyHandle* Lookup(HKEY key) {
    if (key == &classesRoot || key == &localMachine) return key;
    return handles_.contains(key) ? key : nullptr;
  }

  // Does not check that the key exists; the callers have done so.
  HKEY Open(RootKey root, std::vector<std::string> path) {
    auto handle = std::make_unique<RegKeyHandle>(RegKeyHandle{root, std::move(path)});
    HKEY key = handle.get();
    handles_.emplace(key, std::move(handle));
    return key;
  }

  LONG Close(HKEY key) {
    if (key == &classesRoot || key == &localMachine) return ERROR_SUCCESS;
    return handles_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }

 private:
  // Clearing loaded_ makes the next Refresh try again, as a cause such as missing permission can
  // go away without the file's identity changing.
  LONG Fail(LONG code, std::string message) {
    loaded_ = false;
    status_ = code;
    lastError_ = std::move(message);
    return code;
  }

  std::string path_;
  FileIdentity identity_;
  bool loaded_ = false;
  LONG status_ = ERROR_SUCCESS;
  std::string lastError_;
  std::string writeError_;
  // Meaningful only while status_ is ERROR_SUCCESS: after a malformed file it holds whatever was
  // parsed before the error.
  RegTree tree_;
  // Each entry is keyed by the address of the object it owns, so erasing it also frees the handle.
  std::unordered_map<const RegKeyHandle*, std::unique_ptr<RegKeyHandle>> handles_;
};

// The names of a subkey path. One trailing backslash is tolerated as on the platform; a
// leading one or an empty name is ERROR_BAD_PATHNAME.
LONG SplitSubKey(LPCSTR subKey, std::vector<std::string>& names) {
  names.clear();
  std::string_view rest = subKey ? subKey : "";
  if (rest.empty()) return ERROR_SUCCESS;
  if (rest.back() == '\\') rest.remove_suffix(1);
  for (;;) {
    const std::size_t next = rest.find('\\');
    if (next == 0 || rest.empty()) return ERROR_BAD_PATHNAME;
    names.emplace_back(rest.substr(0, next));
    if (next == std::string_view::npos) return ERROR_SUCCESS;
    rest.remove_prefix(next + 1);
  }
}

std::vector<std::string> Join(const std::vector<std::string>& base, const std::vector<std::string>& more) {
  std::vector<std::string> path = base;
  path.insert(path.end(), more.begin(), more.end());
  return path;
}

// The handle and its key in the current tree, for a call that reads.
LONG ResolveForRead(RegistryStore& store, HKEY key, RegKeyHandle*& handle, const RegKey*& node) {
  handle = store.Lookup(key);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (const LONG r = store.Refresh(); r != ERROR_SUCCESS) return r;
  node = store.Tree().Root(handle->root).FindPath(handle->path);
  return node ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Runs change(key, changed) on the handle's key inside a write.
template <class Change>
LONG WriteKey(RegistryStore& store, HKEY key, Change&& change) {
  RegKeyHandle* handle = store.Lookup(key);
  if (!handle) return ERROR_INVALID_HANDLE;
  // The path is resolved again in the tree being changed, because the refresh under the lock may
  // have brought in another process's deletion of the key.
  return store.Write([&](RegTree& tree, bool& changed) -> LONG {
    RegKey* node = tree.Root(handle->root).FindPath(handle->path);
    return node ? change(*node, changed) : ERROR_KEY_DELETED;
  });
}

// The type is filled in even when the data do not fit, and a call without size asks for the type
// alone. With 8 bytes stored and room for 4, nothing is copied, *size becomes 8 and the result is
// ERROR_MORE_DATA.
LONG CopyData(const RegValue& value, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type) *type = value.type;
  if (!size) return ERROR_SUCCESS;
  const auto needed = static_cast<DWORD>(value.data.size());
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, value.data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD size) {
  // An equal size is too small, as the NUL needs a place: "abc" in a buffer of 3 reports 4, while
  // a buffer of 4 succeeds and reports 3.
  if (*size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

// The extern declarations in registry.h give these const objects external linkage. Both are
// address constants, so they are set before any dynamic initialiser runs.
const HKEY HKEY_CLASSES_ROOT = &classesRoot;
const HKEY HKEY_LOCAL_MACHINE = &localMachine;

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::string> names;
  // The path is checked before the handle, so a malformed subKey is reported even when the key is
  // invalid as well.
  if (const LONG r = SplitSubKey(subKey, names); r != ERROR_SUCCESS) return r;
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  RegKeyHandle* handle;
  const RegKey* node;
  if (const LONG r = ResolveForRead(store, key, handle, node); r != ERROR_SUCCESS) return r;
  if (!node->FindPath(names)) return ERROR_FILE_NOT_FOUND;
  *result = store.Open(handle->root, Join(handle->path, names));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::string> names;
  if (const LONG r = SplitSubKey(subKey, names); r != ERROR_SUCCESS) return r;
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  RegKeyHandle* handle;
  const RegKey* node;
  if (const LONG r = ResolveForRead(store, key, handle, node); r != ERROR_SUCCESS) return r;
  // Counts from the root: a handle at depth 510 can take two more names but not three.
  if (handle->path.size() + names.size() > tsl::registry::kMaxKeyDepth) return ERROR_BAD_PATHNAME;
  bool created = false;
  // An existing key is opened without the write lock, so this works even where the registry file
  // cannot be written. After a write, node points into the replaced tree and must not be used.
  if (!node->FindPath(names)) {
    const LONG r = WriteKey(store, key, [&](RegKey& base, bool& changed) {
      RegKey* at = &base;
      for (const std::string& name : names) {
        changed = changed || !at->Find(name);
        at = &at->Add(name);
      }
      // Decided under the lock: if another process created the key since the read above, nothing
      // is missing here and the disposition says it was opened.
      created = changed;
      return static_cast<LONG>(ERROR_SUCCESS);
    });
    if (r != ERROR_SUCCESS) return r;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = store.Open(handle->root, Join(handle->path, names));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  RegKeyHandle* handle;
  const RegKey* node;
  if (const LONG r = ResolveForRead(store, key, handle, node); r != ERROR_SUCCESS) return r;
  const RegValue* value = node->FindValue(valueName ? valueName : "");
  return value ? CopyData(*value, type, data, size) : ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  // The caller's bytes are copied before the mutex is taken, so the lock is not held for it.
  RegValue value{valueName ? valueName : "", type, data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>{}};
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  return WriteKey(store, key, [&](RegKey& node, bool& changed) {
    const RegValue* old = node.FindValue(value.name);
    // Setting what is already stored does not rewrite the file. The name's case does not count:
    // "Path" over "PATH" with equal type and data changes nothing.
    changed = !old || old->type != value.type || old->data != value.data;
    if (changed) node.SetValue(std::move(value));
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  return WriteKey(store, key, [&](RegKey& node, bool& changed) {
    changed = node.RemoveValue(valueName ? valueName : "");
    return static_cast<LONG>(changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> names;
  if (const LONG r = SplitSubKey(subKey, names); r != ERROR_SUCCESS) return r;
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  RegKeyHandle* handle = store.Lookup(key);
  if (!handle) return ERROR_INVALID_HANDLE;
  // An empty subKey means the handle's own key: for a handle on Software\A the parent path is
  // Software and the last name A. The handle stays in the table afterwards and must still be
  // closed.
  std::vector<std::string> path = Join(handle->path, names);
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a root
  const std::string last = path.back();
  path.pop_back();
  return store.Write([&](RegTree& tree, bool& changed) -> LONG {
    RegKey& root = tree.Root(handle->root);
    // Tells a handle whose own key is gone (ERROR_KEY_DELETED) from a subkey that was not there
    // (ERROR_FILE_NOT_FOUND).
    if (!root.FindPath(handle->path)) return ERROR_KEY_DELETED;
    RegKey* parent = root.FindPath(path);
    const RegKey* target = parent ? parent->Find(last) : nullptr;
    if (!target) return ERROR_FILE_NOT_FOUND;
    if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
    changed = parent->Remove(last);
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) {
  std::vector<std::string> names;
  if (const LONG r = SplitSubKey(subKey, names); r != ERROR_SUCCESS) return r;
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  return WriteKey(store, key, [&](RegKey& node, bool& changed) -> LONG {
    // Without a name the key itself stays and only its contents go. An already empty key succeeds
    // without a write.
    if (names.empty()) {
      changed = !node.values.empty() || !node.subkeys.empty();
      node.values.clear();
      node.subkeys.clear();
      return ERROR_SUCCESS;
    }
    const std::string last = names.back();
    names.pop_back();
    RegKey* parent = node.FindPath(names);
    changed = parent && parent->Remove(last);
    return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                   void*) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  RegKeyHandle* handle;
  const RegKey* node;
  if (const LONG r = ResolveForRead(store, key, handle, node); r != ERROR_SUCCESS) return r;
  // The index is a position in the current sorted list, so it shifts when keys change: once subkey
  // 0 is deleted, the former subkey 1 answers to 0. To delete while enumerating, ask for index 0
  // again or go backwards.
  if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  if (keyClass && classSize && *classSize > 0) keyClass[0] = '\0';
  if (classSize) *classSize = 0;
  return CopyName(node->subkeys[index].name, name, nameSize);
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  if (!valueName || !valueNameSize || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  RegKeyHandle* handle;
  const RegKey* node;
  if (const LONG r = ResolveForRead(store, key, handle, node); r != ERROR_SUCCESS) return r;
  if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& value = node->values[index];
  // The name goes first, so if it does not fit, type and data are left alone. If only the data do
  // not fit, *valueNameSize already holds the name's length, and a caller must restore the buffer
  // size before retrying: 3 for "abc" would be too small.
  if (const LONG r = CopyName(value.name, valueName, valueNameSize); r != ERROR_SUCCESS) return r;
  return CopyData(value, type, data, dataSize);
}

LONG RegFlushKey(HKEY key) {
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  // Only the handle is checked; the file is neither read nor written.
  return store.Lookup(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegCloseKey(HKEY key) {
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  // A second close of the same handle finds no entry and returns ERROR_INVALID_HANDLE.
  return store.Close(key);
}

namespace tsl::registry {

std::string RegistryPath() {
  if (const char* path = std::getenv("TSL_REGISTRY"); path && *path) return path;
  // A relative XDG_CONFIG_HOME is ignored, as is an empty one, since it would make the location
  // depend on the current folder.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/tessel/registry.reg";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // The user database is asked only when HOME is unset or empty. If that gives no folder either,
    // the result is empty and Refresh answers ERROR_PATH_NOT_FOUND.
    const passwd* user = ::getpwuid(::getuid());
    home = user ? user->pw_dir : nullptr;
  }
  return home && *home ? std::string(home) + "/.config/tessel/registry.reg" : std::string();
}

std::string LastLoadError() {
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  // The code is dropped because the refresh leaves its outcome in the store; without it the text
  // could describe a file that has since been repaired.
  store.Refresh();
  return store.LastError();
}

std::string LastFailure() {
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  store.Refresh();
  return store.LastFailure();
}

LONG ImportRegFile(const std::string& path, std::string* errorMessage) {
  std::string text, message;
  LONG r = ERROR_SUCCESS;
  // Read before the mutex is taken, so a slow source file does not hold up other registry calls.
  if (const int err = ReadWholeFile(path, text, nullptr); err != 0) {
    r = static_cast<LONG>(Win32FromErrno(err));
    message = "cannot read " + path + ": " + ErrnoText(err);
  } else {
    RegistryStore& store = RegistryStore::Instance();
    std::lock_guard lock(store.mutex);
    r = store.Write([&](RegTree& tree, bool& changed) -> LONG {
      // A file that parses counts as a change even if it adds nothing new, so an import always
      // rewrites the registry file. When parsing fails, the partly changed tree is the copy made
      // for this write and is dropped.
      changed = ParseRegText(text, path, tree, message);
      return changed ? ERROR_SUCCESS : ERROR_INVALID_DATA;
    });
    // The parser has already filled message for a malformed import. An empty one means the
    // registry itself failed: the load error if there is one, else the failed write.
    if (r != ERROR_SUCCESS && message.empty())
      message = !store.LastError().empty() ? store.LastError()
                                           : "cannot write the registry file " + store.Path() + " (error " +
                                                 std::to_string(r) + ")";
  }
  if (errorMessage) *errorMessage = message;
  return r;
}

LONG ExportRegFile(const std::string& keyPath, const std::string& path) {
  RootKey root;
  std::vector<std::string> names;
  if (!ParseKeyPath(keyPath, root, names)) return ERROR_BAD_PATHNAME;
  RegistryStore& store = RegistryStore::Instance();
  std::lock_guard lock(store.mutex);
  if (const LONG r = store.Refresh(); r != ERROR_SUCCESS) return r;
  const RegKey* node = &store.Tree().Root(root);
  // Built from the stored names, so the export shows the keys' own case whatever the case of
  // keyPath.
  std::string fullName = node->name;
  for (const std::string& name : names) {
    node = node->Find(name);
    if (!node) return ERROR_FILE_NOT_FOUND;
    fullName += '\\' + node->name;
  }
  // A minimum time of 0 leaves the clock's time as it is, since no cached version has to be told
  // apart here.
  return WriteFileAtomically(path, FormatRegSubtree(fullName, *node), 0);
}

}  // namespace tsl::registry

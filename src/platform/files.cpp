/*
 * Provides Win32-style file calls on top of POSIX ones. Failures pass through Fail, which sets the
 * last error and returns the call's failure value, after errno has been translated with the path
 * in view. A search lists and sorts its directory once in FindFirstFileA, is stored in a shared
 * table under a numeric handle, and is then stepped by FindNextFileA until FindClose removes it.
 */
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Gives "a" for "a/b", "/" for "/b" and "." for "b". The result may point into path, so it must
// not outlive it.
std::string_view DirectoryOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Sets the last error and gives the failure value of the call.
template <class T = BOOL>
T Fail(DWORD code, T result = FALSE) {
  SetLastError(code);
  return result;
}

// errno is read here before the translation makes a stat call of its own that could change it.
BOOL FailErrno(const char* path) { return Fail(tsl::platform::Win32FromPathErrno(errno, path)); }

// A failed stat counts as not read-only, so the caller goes on to the real operation and reports
// that error.
bool IsReadOnlyFile(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & kWriteBits) == 0;
}

// One write bit of the three is enough to make a file writable. NORMAL is used only when no other
// attribute applies, so it never appears combined.
DWORD AttributesOf(const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & kWriteBits) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match without regard to ASCII case. It backtracks only to the last '*', so the work
// is bounded by name length times pattern length, without recursion.
bool Matches(std::string_view name, std::string_view pattern) {
  // starP is the last '*' seen and starN the place in name where the text after it is being tried.
  // On a mismatch the '*' swallows one more character: for "abc" and "*c", starN goes 0, 1, 2
  // until 'c' fits.
  std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool MatchesSearch(std::string_view name, std::string_view pattern) {
  if (Matches(name, pattern)) return true;
  // As on the platform, "name.*" also finds "name", and "*.*" finds every name.
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         Matches(name, pattern.substr(0, pattern.size() - 2));
}

// The names are fixed when the search starts; files created later are not reported. next indexes
// the first name not yet tried.
struct Search {
  std::string directory;
  std::vector<std::string> names;
  std::size_t next = 0;
};

// Guards both searches and nextSearch. Numbering from 1 keeps a null handle from naming a search.
std::mutex searchesMutex;
std::unordered_map<std::uintptr_t, Search> searches;
std::uintptr_t nextSearch = 1;

// Fills data with the next name of the search that still exists; false at the end.
bool NextEntry(Search& search, WIN32_FIND_DATAA* data) {
  while (search.next < search.names.size()) {
    // next moves on before the stat, so a vanished name is passed over for good.
    const std::string& name = search.names[search.next++];
    struct stat st {};
    if (::stat((search.directory + '/' + name).c_str(), &st) != 0) continue;  // gone since the listing
    data->dwFileAttributes = AttributesOf(st);
    auto size = static_cast<std::uint64_t>(st.st_size);
    // The 64-bit size is split in two: 5368709120 bytes give high 1 and low 1073741824.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    data->cFileName = name;
    return true;
  }
  return false;
}

}  // namespace

DWORD tsl::platform::Win32FromPathErrno(int err, const char* path) {
  // ENOENT does not say which part of the path is missing, so the directory is checked separately.
  // A parent that exists but is not a directory counts as missing too.
  if (err == ENOENT && path) {
    struct stat st {};
    std::string dir(DirectoryOf(path));
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  }
  return Win32FromErrno(err);
}

DWORD GetFileAttributesA(const char* path) {
  struct stat st {};
  if (!path) return Fail(ERROR_INVALID_PARAMETER, INVALID_FILE_ATTRIBUTES);
  if (::stat(path, &st) != 0) return Fail(tsl::platform::Win32FromPathErrno(errno, path), INVALID_FILE_ATTRIBUTES);
  return AttributesOf(st);
}

BOOL SetFileAttributesA(const char* path, DWORD attributes) {
  struct stat st {};
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  if (::stat(path, &st) != 0) return FailErrno(path);
  mode_t mode = st.st_mode & 07777;
  // 0664 with READONLY becomes 0444; clearing it then gives 0644, as only the owner's bit comes
  // back. Other attribute flags have no effect.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~kWriteBits) : (mode | S_IWUSR);
  // chmod is skipped when nothing changes, so such a request succeeds even where the caller may
  // not change the mode.
  if (mode != (st.st_mode & 07777) && ::chmod(path, mode) != 0) return FailErrno(path);
  return TRUE;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::string_view full(pattern);
  if (full.empty()) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  std::size_t slash = full.rfind('/');
  std::string_view namePattern = slash == std::string_view::npos ? full : full.substr(slash + 1);
  Search search{std::string(DirectoryOf(full)), {}, 0};
  // Wildcards work only in the last component; in the directory part they are refused.
  if (search.directory.find_first_of("*?") != std::string::npos) return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);

  DIR* dir = ::opendir(search.directory.c_str());
  if (!dir) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32FromErrno(errno), INVALID_HANDLE_VALUE);
  std::vector<std::pair<std::string, std::string>> found;  // (case-folded name, name), for sorting
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == ".." || !MatchesSearch(name, namePattern)) continue;
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
    // The name is copied here because the entry's buffer may be reused by the next readdir.
    found.emplace_back(std::move(folded), name);
  }
  ::closedir(dir);
  // Sorting on the folded name first puts "a" before "B"; names that differ only in case fall back
  // to byte order.
  std::sort(found.begin(), found.end());
  for (auto& entry : found) search.names.push_back(std::move(entry.second));
  // The first entry is fetched before the search is registered, so a failure leaves no handle to
  // close.
  if (!NextEntry(search, data)) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);

  std::lock_guard lock(searchesMutex);
  std::uintptr_t id = nextSearch++;
  searches.emplace(id, std::move(search));
  return reinterpret_cast<HANDLE>(id);
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  // Held through NextEntry as well, so FindClose on another thread cannot erase the search while
  // it is in use.
  std::lock_guard lock(searchesMutex);
  auto it = searches.find(reinterpret_cast<std::uintptr_t>(find));
  if (it == searches.end()) return Fail(ERROR_INVALID_HANDLE);
  return NextEntry(it->second, data) ? TRUE : Fail(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE find) {
  std::lock_guard lock(searchesMutex);
  return searches.erase(reinterpret_cast<std::uintptr_t>(find)) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL DeleteFileA(const char* path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  // unlink goes by the directory's permissions, not the file's, so the read-only rule has to be
  // enforced here.
  if (IsReadOnlyFile(path)) return Fail(ERROR_ACCESS_DENIED);
  return ::unlink(path) == 0 ? TRUE : FailErrno(path);
}

BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st {};
  // lstat looks at a link itself, so a link whose target is gone can still be moved and still
  // counts as an existing target.
  if (::lstat(from, &st) != 0) return FailErrno(from);
  if (::lstat(to, &st) == 0) {
    // rename would replace an existing file silently, hence the checks before it.
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (IsReadOnlyFile(to)) return Fail(ERROR_ACCESS_DENIED);
  }
  if (::rename(from, to) == 0) return TRUE;
  // The source was found above, so the error is judged against the target: a missing target
  // directory gives ERROR_PATH_NOT_FOUND.
  if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED)) return FailErrno(to);
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  // The source is removed only after a complete copy; if the removal fails, both files remain and
  // the call reports failure.
  if (!ec) std::filesystem::remove(from, ec);
  return ec ? Fail(Win32FromErrno(ec.value())) : TRUE;
}

BOOL CreateDirectoryA(const char* path, void*) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  if (::mkdir(path, 0777) == 0) return TRUE;
  return errno == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailErrno(path);
}

BOOL RemoveDirectoryA(const char* path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  if (::rmdir(path) == 0) return TRUE;
  return errno == ENOTDIR ? Fail(ERROR_DIRECTORY) : FailErrno(path);
}

void _splitpath(const char* path, std::string* drive, std::string* dir, std::string* fname, std::string* ext) {
  std::string_view p(path ? path : "");
  std::size_t nameStart = p.rfind('/') == std::string_view::npos ? 0 : p.rfind('/') + 1;
  std::string_view name = p.substr(nameStart);
  // Only the last dot counts: "/a/b.tar.gz" gives "/a/", "b.tar" and ".gz", while ".profile" is
  // all extension with an empty name.
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) dot = name.size();
  if (drive) drive->clear();
  if (dir) dir->assign(p.substr(0, nameStart));
  if (fname) fname->assign(name.substr(0, dot));
  if (ext) ext->assign(name.substr(dot));
}

void _makepath(std::string* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  // Built apart from *path, so the inputs may point into the string being replaced. "a", "b" and
  // "c" give "a/b.c".
  std::string result(drive ? drive : "");
  std::string_view d(dir ? dir : "");
  std::string_view e(ext ? ext : "");
  result += d;
  if (!d.empty() && d.back() != '/') result += '/';
  result += fname ? fname : "";
  if (!e.empty() && e.front() != '.') result += '.';
  result += e;
  *path = std::move(result);
}

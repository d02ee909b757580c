#include "items/SoundFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "items/CsvFile.h"
#include "items/Pits.h"
#include "items/TextFile.h"
#include "platform/bstr.h"
#include "platform/exceptions.h"
#include "platform/files.h"

namespace {

std::string DirectoryOf(const std::string& path) {
  std::string drive, dir;
  _splitpath(path.c_str(), &drive, &dir, nullptr, nullptr);
  return drive + dir;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool HasWavExtension(std::string_view name) {
  constexpr std::string_view kExtension = ".wav";
  if (name.size() <= kExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                    [](char a, char b) { return (a | 0x20) == b; });
}

// The longest file name the file system takes is 255 bytes, and an atomic write of a file puts
// "." before its name and ".~" with 16 hex digits after it for its temporary name beside it: a
// sound file's name keeps room for those 20 bytes, so that every name a backup holds can be copied
// or written the same way.
constexpr std::size_t kLongestSoundFileName = 255 - 20;

// base with the number (none for 0) and ".WAV", base cut at a whole UTF-8 character where the
// name would be too long.
std::string SoundFileName(const std::string& base, long number) {
  const std::string tail = (number == 0 ? std::string() : std::to_string(number)) + ".WAV";
  std::size_t kept = std::min(base.size(), kLongestSoundFileName - tail.size());
  if (kept < base.size())
    while (kept > 0 && (static_cast<unsigned char>(base[kept]) & 0xC0) == 0x80) --kept;
  return base.substr(0, kept) + tail;
}

[[noreturn]] void ThrowWriteError(int err, const std::string& path) {
  AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(Win32FromErrno(err ? err : ENOSPC)), path.c_str());
}

// Removing a name needs no write permission on the file, so nothing is changed through a link
// that may stand there.
void RemoveSoundFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace

CSoundFiles::CSoundFiles(const char* path) : backupPath(path), directory(DirectoryOf(backupPath)) {}

void CSoundFiles::SetBackupPath(const char* path) {
  backupPath = path;
  directory = DirectoryOf(backupPath);
  CollectReplacedNames();
}

void CSoundFiles::CollectReplacedNames() {
  replaced.clear();
  if (!Exists(backupPath)) return;
  // Only a backup that reads as one names files; of its sample lines only plain WAV names count,
  // so no line of any file can make a save delete something that is not a sound file beside it.
  try {
    CTextFile file(backupPath.c_str(), CTextFile::modeRead);
    std::u16string line;
    const std::u16string samplePit = Utf8ToUtf16(std::to_string(PIT_VOICE_MEMO_SAMPLE));
    const std::u16string fileNamePit = Utf8ToUtf16(std::to_string(PIT_VOICE_MEMO_FILENAME));
    while (file.ReadLine(line)) {
      std::u16string_view rest(line);
      auto next = [&rest] {
        const std::size_t tab = rest.find(u'\t');
        const std::u16string_view field = rest.substr(0, tab);
        rest = tab == std::u16string_view::npos ? std::u16string_view() : rest.substr(tab + 1);
        return field;
      };
      if (next() != samplePit) continue;
      next();  // the PIT name
      while (!rest.empty()) {
        const std::u16string_view pit = next();
        const std::u16string_view value = next();
        if (pit != fileNamePit) continue;
        const std::string name = Utf16ToUtf8(CCsvFile::UnescapeText(value));
        if (IsPlainFileName(name) && HasWavExtension(name)) replaced.insert(name);
      }
    }
  } catch (const CFileException&) {
    replaced.clear();
  }
}

std::string CSoundFiles::WriteSoundFile(const std::string& base, const unsigned char* bytes, std::size_t size) {
  // The names written before exist now, so the search for this base goes on after the last one.
  long& number = nextNumbers[base];
  for (;; ++number) {
    const std::string name = SoundFileName(base, number);
    const std::string path = directory + name;
    // Exclusive creation decides "exists" and the creation in one step, and follows no link.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) CFileException::ThrowErrno(errno, path.c_str());
    ++number;
    written.insert(name);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = write(fd, bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int err = n < 0 ? errno : ENOSPC;
        close(fd);
        ThrowWriteError(err, path);
      }
      done += static_cast<std::size_t>(n);
    }
    // Read-only, and its owner's alone whatever the umask; set on the descriptor, not the name.
    if (fchmod(fd, S_IRUSR) != 0) {
      const int err = errno;
      close(fd);
      ThrowWriteError(err, path);
    }
    if (close(fd) != 0) ThrowWriteError(errno, path);
    return path;
  }
}

void CSoundFiles::Commit() noexcept {
  for (const std::string& name : replaced)
    if (!written.count(name)) RemoveSoundFile(directory + name);
  replaced.clear();
  written.clear();
}

void CSoundFiles::Abandon() noexcept {
  for (const std::string& name : written)
    if (!replaced.count(name)) RemoveSoundFile(directory + name);
  written.clear();
}

std::string CSoundFiles::BaseNameFromTitle(std::string_view title) {
  std::string base(title.substr(0, title.find('\0')));
  // Control characters go the way of the separators: a tab or line break in a file name
  // breaks every listing and script that meets it.
  for (char& c : base)
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20 ||
        c == 0x7F)
      c = '_';
  if (base.find_first_not_of('.') == std::string::npos) return "VoiceMemo";
  return base;
}

std::string CSoundFiles::NameInBackupDirectory(std::string_view stored) {
  const std::size_t slash = stored.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? stored : stored.substr(slash + 1);
  return IsPlainFileName(name) ? std::string(name) : std::string();
}

bool CSoundFiles::IsPlainFileName(std::string_view name) {
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find_first_not_of('.') != std::string_view::npos;
}

#include "items/TextFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bstr.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/hresult.h"
#include "tslformat/BackupFormat.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedByteOrderMark = 0xFFFE;
constexpr char16_t kEndOfFileUnit = 0xFFFF;

[[noreturn]] void ThrowRefused(const char* path) {
  AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, path);
}

// A backup is read only from a regular file of its own: a link in its place, a FIFO or a device
// is refused before anything is read from it.
int OpenForReading(const char* path) {
  const tslformat::OpenedFile opened = tslformat::OpenRegularFile(path);
  if (opened.fd >= 0) return opened.fd;
  if (!opened.refusal.empty()) ThrowRefused(path);
  CFileException::ThrowErrno(opened.error ? opened.error : ENOENT, path);
  ThrowRefused(path);
}

// Written never through a link, and a file's owner's alone while it is written, whatever the
// umask. A device is written as it is (and keeps its mode); a FIFO without a reader is not
// waited on.
int OpenForWriting(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    if (errno == ELOOP) ThrowRefused(path);
    CFileException::ThrowErrno(errno, path);
  }
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    CFileException::ThrowErrno(err, path);
  }
  return fd;
}

}  // namespace

CTextFile::CTextFile(const char* path, UINT openFlags, bool rawNewlines)
    : path(path), translateNewlines(!rawNewlines), writing((openFlags & modeCreate) != 0), buffer(kBufferSize) {
  const int fd = writing ? OpenForWriting(path) : OpenForReading(path);
  stream.reset(::fdopen(fd, writing ? "wb" : "rb"));
  if (!stream) {
    const int err = errno;
    ::close(fd);
    CFileException::ThrowErrno(err ? err : ENOMEM, path);
  }
  // The buffer below is the only one: the stream hands every block straight to the system.
  std::setvbuf(stream.get(), nullptr, _IONBF, 0);
  if (writing) {
    Write(std::u16string_view(&kByteOrderMark, 1));
    return;
  }
  char16_t mark = 0;
  if (!ReadUnit(mark) || (mark != kByteOrderMark && mark != kSwappedByteOrderMark))
    AfxThrowFileException(CFileException::OsErrorToException(ERROR_INVALID_DATA), ERROR_INVALID_DATA, path);
}

CTextFile::~CTextFile() {
  try {
    Close();
  } catch (const CFileException&) {
    // Only a writer that did not close can get here; it is already unwinding from its own failure.
  }
}

bool CTextFile::FillBuffer() {
  // Keep a dangling odd byte in front of the new data.
  const std::size_t left = bufferEnd - bufferPos;
  if (left) buffer[0] = buffer[bufferPos];
  bufferOffset += static_cast<LONGLONG>(bufferPos);
  bufferPos = 0;
  bufferEnd = left + std::fread(buffer.data() + left, 1, buffer.size() - left, stream.get());
  if (std::ferror(stream.get())) {
    const int err = errno;
    AfxThrowFileException(CFileException::ErrnoToException(err), static_cast<LONG>(Win32FromErrno(err)), path);
  }
  return bufferEnd - bufferPos >= 2;
}

bool CTextFile::ReadUnit(char16_t& unit) {
  if (!stream || writing) return false;
  if (bufferEnd - bufferPos < 2 && !FillBuffer()) return false;
  unit = static_cast<char16_t>(buffer[bufferPos] | (buffer[bufferPos + 1] << 8));
  bufferPos += 2;
  return true;
}

namespace {

// The index of the first of `units` units that equals `unit`, or `units`. The byte search runs
// far faster than a loop over the units; a find at an odd offset is half of another unit.
std::size_t FindUnit(const unsigned char* bytes, std::size_t units, char16_t unit) {
  const auto low = static_cast<unsigned char>(unit & 0xFF);
  const auto high = static_cast<unsigned char>(unit >> 8);
  const unsigned char* const stop = bytes + 2 * units;
  for (const unsigned char* p = bytes;
       (p = static_cast<const unsigned char*>(std::memchr(p, low, static_cast<std::size_t>(stop - p)))) != nullptr;
       ++p) {
    const auto at = static_cast<std::size_t>(p - bytes);
    if (at % 2 == 0 && p[1] == high) return at / 2;
  }
  return units;
}

void AppendUnits(std::u16string& out, const unsigned char* bytes, std::size_t units) {
  const std::size_t before = out.size();
  out.resize(before + units);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data() + before, bytes, 2 * units);
  } else {
    for (std::size_t i = 0; i < units; ++i) out[before + i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
}

}  // namespace

bool CTextFile::ReadLine(std::u16string& out) {
  out.clear();
  if (!stream || writing) return false;
  // Works through the buffer a block at a time; a unit split across two blocks is joined by FillBuffer.
  bool ended = false;
  while (!ended && (bufferEnd - bufferPos >= 2 || FillBuffer())) {
    const unsigned char* bytes = buffer.data() + bufferPos;
    const std::size_t units = (bufferEnd - bufferPos) / 2;
    const std::size_t taken = FindUnit(bytes, FindUnit(bytes, units, u'\n'), kEndOfFileUnit);
    for (std::size_t from = 0; from < taken;) {
      const std::size_t cr = translateNewlines ? from + FindUnit(bytes + 2 * from, taken - from, u'\r') : taken;
      AppendUnits(out, bytes + 2 * from, cr - from);
      from = cr + 1;
    }
    ended = taken < units;
    bufferPos += 2 * (ended ? taken + 1 : taken);
  }
  return !out.empty();
}

void CTextFile::Write(std::u16string_view text) {
  if (!stream || !writing) AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, path);
  // Runs up to a line break go into the buffer whole; the text ends at its first NUL.
  std::size_t from = 0;
  std::size_t at = 0;
  for (; at < text.size() && text[at] != 0; ++at) {
    if (text[at] != u'\n' || !translateNewlines) continue;
    PutUnits(text.substr(from, at - from));
    PutUnits(u"\r");
    from = at;  // the LF goes with the next run
  }
  PutUnits(text.substr(from, at - from));
}

void CTextFile::PutUnits(std::u16string_view units) {
  while (!units.empty()) {
    if (buffer.size() - bufferEnd < 2) FlushBuffer();
    const std::size_t count = std::min(units.size(), (buffer.size() - bufferEnd) / 2);
    unsigned char* out = buffer.data() + bufferEnd;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, units.data(), 2 * count);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
      }
    }
    bufferEnd += 2 * count;
    units.remove_prefix(count);
  }
}

void CTextFile::WriteAnsi(std::string_view text) { Write(Utf8ToUtf16(text)); }

void CTextFile::FlushBuffer() {
  if (!writing || bufferEnd == 0) return;
  errno = 0;
  const std::size_t written = std::fwrite(buffer.data(), 1, bufferEnd, stream.get());
  if (written != bufferEnd) ThrowWriteError(errno);
  bufferEnd = 0;
}

void CTextFile::ThrowWriteError(int err) const {
  AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(Win32FromErrno(err ? err : ENOSPC)), path);
}

bool CTextFile::Seek(LONGLONG offset, SeekPosition origin) {
  if (writing) {
    FlushBuffer();
  } else if (origin != end) {
    if (origin == current) {
      offset += bufferOffset + static_cast<LONGLONG>(bufferPos);
      origin = begin;
    }
    // A place still in the buffer is reached without asking the system.
    if (stream && offset >= bufferOffset && offset <= bufferOffset + static_cast<LONGLONG>(bufferEnd)) {
      bufferPos = static_cast<std::size_t>(offset - bufferOffset);
      return true;
    }
  }
  errno = 0;
  if (!stream || fseeko(stream.get(), static_cast<off_t>(offset), origin) != 0)
    AfxThrowFileException(CFileException::badSeek, static_cast<LONG>(LastWin32Error()), path);
  if (!writing) {
    bufferPos = bufferEnd = 0;
    bufferOffset = ftello(stream.get());
  }
  return true;
}

LONGLONG CTextFile::GetPosition() const {
  errno = 0;
  if (stream && !writing) return bufferOffset + static_cast<LONGLONG>(bufferPos);
  const off_t at = stream ? ftello(stream.get()) : -1;
  if (at < 0) AfxThrowFileException(CFileException::badSeek, static_cast<LONG>(LastWin32Error()), path);
  // Written: the stream stands before the buffered bytes.
  return at + static_cast<LONGLONG>(bufferEnd);
}

void CTextFile::Close() {
  if (!stream) return;
  // Whatever fails below, the stream is gone afterwards and the first failure is reported.
  std::FILE* file = stream.release();
  int err = 0;
  bool failed = false;
  if (writing && bufferEnd) {
    errno = 0;
    failed = std::fwrite(buffer.data(), 1, bufferEnd, file) != bufferEnd;
    err = errno;
    bufferEnd = 0;
  }
  errno = 0;
  if (writing && !failed && std::fflush(file) != 0) {
    failed = true;
    err = errno;
  }
  errno = 0;
  if (std::fclose(file) != 0 && writing && !failed) {
    failed = true;
    err = errno;
  }
  if (failed) ThrowWriteError(err);
}

bool CTextFile::SetAttributes(DWORD attributes) {
  // The engine's files are its owner's alone: read-only is 0400, writable 0600. The mode is set
  // through a descriptor of the file itself, never through a link put in its place.
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? S_IRUSR : S_IRUSR | S_IWUSR;
  if (stream) {
    if (::fchmod(::fileno(stream.get()), mode) == 0) return true;
    SetLastError(LastWin32Error());
    return false;
  }
  const tslformat::OpenedFile opened = tslformat::OpenRegularFile(path.str());
  if (opened.fd < 0) {
    SetLastError(opened.refusal.empty() ? tsl::platform::Win32FromPathErrno(opened.error, path) : ERROR_ACCESS_DENIED);
    return false;
  }
  const bool changed = ::fchmod(opened.fd, mode) == 0;
  if (!changed) SetLastError(LastWin32Error());
  ::close(opened.fd);
  return changed;
}

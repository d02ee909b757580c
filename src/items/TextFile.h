// A backup file as a stream of 16-bit text units, little-endian, behind a byte-order mark.
// Every failure is a CFileException carrying the Win32 code of the failure and the path.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

class CTextFile {
 public:
  // The class library's open flags; the engine uses modeRead, or modeCreate | modeWrite.
  enum OpenFlags : UINT { modeRead = 0x0000, modeWrite = 0x0001, modeCreate = 0x1000 };
  enum SeekPosition { begin = SEEK_SET, current = SEEK_CUR, end = SEEK_END };

  // Opens at once: with modeCreate the file is created or truncated and gets its byte-order mark;
  // otherwise the existing file is opened for reading and must start with one.
  CTextFile(const char* path, UINT openFlags, bool rawNewlines = false);
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;
  // Closes a file that is still open; a failure there is lost, so writers call Close.
  ~CTextFile();

  // The next line without its LF (and, unless raw, without any CR). False at the end of the file
  // and for an empty line alike.
  bool ReadLine(std::u16string& out);
  // Writes the units up to the first NUL; unless raw, a CR goes before every LF.
  void Write(std::u16string_view text);
  void WriteAnsi(std::string_view text);
  bool Seek(LONGLONG offset, SeekPosition origin);
  // The offset from the start of the file of the next unit to read (or to write).
  LONGLONG GetPosition() const;
  // Back to the first unit after the byte-order mark.
  void Rewind() { Seek(2, begin); }
  const CString& GetFileName() const noexcept { return path; }
  // Writes what is buffered and closes; a failure to do so is thrown.
  void Close();
  bool SetAttributes(DWORD attributes);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
  };

  bool ReadUnit(char16_t& unit);
  bool FillBuffer();
  void FlushBuffer();
  void PutUnits(std::u16string_view units);
  [[noreturn]] void ThrowWriteError(int err) const;

  CString path;
  std::unique_ptr<std::FILE, FileCloser> stream;
  bool translateNewlines;
  bool writing;
  // Bytes read ahead of the caller, or bytes not yet handed to the stream.
  std::vector<unsigned char> buffer;
  std::size_t bufferPos = 0;
  std::size_t bufferEnd = 0;
  // The file offset of the buffer's first byte, when reading.
  LONGLONG bufferOffset = 0;
};

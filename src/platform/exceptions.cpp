/*
 * Turns Win32 codes and errno values into typed exceptions and gives each a readable text. An
 * errno is first translated to a Win32 code, then to a cause, and the exception carries the cause,
 * the code and the file name. The text is built only when GetErrorMessage or what() asks for it.
 */
#include "platform/exceptions.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/hresult.h"

BOOL CException::GetErrorMessage(std::string* message) const {
  if (message) message->clear();
  return FALSE;
}

// The virtual call lets this one method serve the derived classes too. The text is rebuilt in
// what_ each time, so the returned pointer holds only until the next what() on the same object or
// its destruction.
const char* CException::what() const noexcept {
  try {
    GetErrorMessage(&what_);
  } catch (...) {
    // what() is noexcept, so an exception escaping from building the text would end the program;
    // an empty text is returned instead.
    what_.clear();
  }
  return what_.c_str();
}

BOOL CMemoryException::GetErrorMessage(std::string* message) const {
  if (message) *message = "Out of memory.";
  return TRUE;
}

BOOL CFileException::GetErrorMessage(std::string* message) const {
  // Indexed by cause, so the order must follow the enum from none (0) to endOfFile (14).
  static constexpr const char* kTexts[] = {
      "No error occurred.",
      "An unexpected error occurred while accessing %s.",
      "%s was not found.",
      "%s contains an invalid path.",
      "%s could not be opened because there are too many open files.",
      "Access to %s was denied.",
      "An invalid file handle was associated with %s.",
      "%s could not be removed because it is the current directory.",
      "%s could not be created because the directory is full.",
      "Seek failed on %s",
      "A hardware I/O error was reported while accessing %s.",
      "A sharing violation occurred while accessing %s.",
      "A locking violation occurred while accessing %s.",
      "Disk full while accessing %s.",
      "An attempt was made to access %s past its end.",
  };
  if (!message) return FALSE;
  // m_cause is a public int and may hold anything; a value outside the table, such as 99, uses the
  // genericException text.
  int cause = m_cause >= none && m_cause <= endOfFile ? m_cause : genericException;
  CString text;
  text.Format(kTexts[cause], m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
  *message = text.str();
  return TRUE;
}

// Many codes share one cause, so the original cannot be recovered from the result; m_lOsError
// keeps it. No code maps to directoryFull.
int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case 0: return none;
    case 2: case 18: return fileNotFound;
    case 3: case 15: case 17: case 53: case 111: case 123: case 161: case 206: case 267: return badPath;
    case 4: return tooManyOpenFiles;
    case 5: case 12: case 19: case 80: case 82: case 170: case 183: return accessDenied;
    case 6: case 11: return invalidFile;
    case 16: case 145: return removeCurrentDir;
    case 25: case 131: return badSeek;
    case 21: case 23: case 29: case 30: case 31: case 995: case 1117: return hardIO;
    case 32: return sharingViolation;
    case 33: case 167: return lockViolation;
    case 39: case 112: return diskFull;
    case 38: return endOfFile;
    default: return genericException;
  }
}

int CFileException::ErrnoToException(int err) { return OsErrorToException(static_cast<LONG>(Win32FromErrno(err))); }

void CFileException::ThrowOsError(LONG osError, const char* fileName) {
  if (osError != 0) AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

void CFileException::ThrowErrno(int err, const char* fileName) {
  if (err != 0) {
    // With a file name, ENOENT can be told apart: a missing directory ends as badPath, a missing
    // file as fileNotFound.
    DWORD code = fileName ? tsl::platform::Win32FromPathErrno(err, fileName) : Win32FromErrno(err);
    ThrowOsError(static_cast<LONG>(code), fileName);
  }
}

void AfxThrowMemoryException() { throw CMemoryException(); }

void AfxThrowFileException(int cause, LONG osError, const char* fileName) {
  throw CFileException(cause, osError, fileName);
}

// The class library's exceptions. In this project they are thrown by value and caught by
// reference (catch (CFileException& e)), so there is no exception object for a catcher to delete.
#pragma once

#include <exception>
#include <string>

#include "platform/cstring.h"
#include "platform/types.h"

class CException : public std::exception {
 public:
  // The text that describes the failure; FALSE (and an empty text) when there is none.
  virtual BOOL GetErrorMessage(std::string* message) const;
  const char* what() const noexcept override;

 private:
  mutable std::string what_;
};

class CMemoryException : public CException {
 public:
  BOOL GetErrorMessage(std::string* message) const override;  // "Out of memory."
};

class CFileException : public CException {
 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

  // The class library's text for the cause, naming the file.
  BOOL GetErrorMessage(std::string* message) const override;

  // The cause that stands for a Win32 error code (genericException for a code without a closer one).
  static int OsErrorToException(LONG osError);
  // The cause that stands for an errno value.
  static int ErrnoToException(int err);
  // Throw the exception for a Win32 error code; nothing happens for 0 (no error).
  static void ThrowOsError(LONG osError, const char* fileName = nullptr);
  // Throw the exception for an errno value, with the Win32 code the platform reports for it on
  // that file (a missing directory is ERROR_PATH_NOT_FOUND); nothing happens for 0.
  static void ThrowErrno(int err, const char* fileName = nullptr);

  int m_cause;
  LONG m_lOsError;  // the Win32 error code, -1 when none is known
  CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);

/*
 * Checks how system error codes become typed exceptions with a cause, the original code, a file
 * name and a readable message. OsErrorToException and ErrnoToException only translate a code into
 * a cause, while ThrowOsError, ThrowErrno and the AfxThrow functions raise the exception itself.
 * The throwing tests catch by reference to a base or to the exact type, and then inspect the
 * fields and the text. A zero code means success and throws nothing.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/exceptions.h"
#include "platform/hresult.h"

namespace {

TEST(Exceptions, OsErrorsMapToTheirCauses) {
  // Several codes may share one cause, so the mapping cannot be reversed; the original code has to
  // travel separately in m_lOsError. A code without an entry, such as 123456, ends as
  // genericException.
  const struct {
    LONG osError;
    int cause;
  } cases[] = {
      {0, CFileException::none},
      {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
      {ERROR_NO_MORE_FILES, CFileException::fileNotFound},
      {ERROR_PATH_NOT_FOUND, CFileException::badPath},
      {ERROR_INVALID_NAME, CFileException::badPath},
      {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
      {ERROR_ACCESS_DENIED, CFileException::accessDenied},
      {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
      {ERROR_INVALID_HANDLE, CFileException::invalidFile},
      {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
      {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
      {ERROR_GEN_FAILURE, CFileException::hardIO},
      {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
      {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
      {ERROR_DISK_FULL, CFileException::diskFull},
      {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
      {ERROR_HANDLE_EOF, CFileException::endOfFile},
      {ERROR_INVALID_DATA, CFileException::genericException},
      {123456, CFileException::genericException},
  };
  for (const auto& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.osError), c.cause) << c.osError;
  EXPECT_EQ(CFileException::ErrnoToException(ENOSPC), CFileException::diskFull);
  EXPECT_EQ(CFileException::ErrnoToException(EACCES), CFileException::accessDenied);
}

TEST(Exceptions, ThrowOsErrorCarriesCodeCauseAndFileByValue) {
  EXPECT_NO_THROW(CFileException::ThrowOsError(0, "x.csv"));
  try {
    CFileException::ThrowOsError(ERROR_FILE_NOT_FOUND, "/tmp/x.csv");
    FAIL() << "nothing thrown";
  } catch (const CException& e) {
    // The cast succeeds only if the thrown object kept its derived type on the way to a handler
    // for the base class.
    auto* file = dynamic_cast<const CFileException*>(&e);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_cause, CFileException::fileNotFound);
    EXPECT_EQ(file->m_lOsError, 2);
    EXPECT_EQ(file->m_strFileName, "/tmp/x.csv");
    std::string text;
    EXPECT_TRUE(e.GetErrorMessage(&text));
    EXPECT_EQ(text, "/tmp/x.csv was not found.");
    EXPECT_STREQ(e.what(), "/tmp/x.csv was not found.");
  }
  CFileException unnamed(CFileException::diskFull, ERROR_DISK_FULL);
  EXPECT_STREQ(unnamed.what(), "Disk full while accessing an unnamed file.");
  // 99 is not a known cause, so the message falls back to the general wording but still names the
  // file.
  CFileException odd(99, 5, "f");
  EXPECT_STREQ(odd.what(), "An unexpected error occurred while accessing f.");
}

TEST(Exceptions, ThrowErrnoTellsAMissingDirectoryFromAMissingFile) {
  try {
    // ENOENT does not say which part of the path is missing. Here the parent directory does not
    // exist, so the result is "path not found"; below, /tmp exists and only the file is missing.
    CFileException::ThrowErrno(ENOENT, "/no-such-directory-here/file.csv");
    FAIL() << "nothing thrown";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, static_cast<LONG>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
  }
  try {
    CFileException::ThrowErrno(ENOENT, "/tmp/no-such-file-here.csv");
    FAIL() << "nothing thrown";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  }
  EXPECT_NO_THROW(CFileException::ThrowErrno(0, "f"));
}

TEST(Exceptions, MemoryAndBaseExceptions) {
  try {
    AfxThrowMemoryException();
  } catch (const std::exception& e) {
    EXPECT_NE(dynamic_cast<const CMemoryException*>(&e), nullptr);
    EXPECT_STREQ(e.what(), "Out of memory.");
  }
  try {
    AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, "ro.csv");
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, 5);
    EXPECT_STREQ(e.what(), "Access to ro.csv was denied.");
  }
  // The base class has no message: it returns false and also clears the caller's text, so an old
  // message cannot be taken for a new one.
  std::string text = "stale";
  EXPECT_FALSE(CException().GetErrorMessage(&text));
  EXPECT_EQ(text, "");
}

}  // namespace

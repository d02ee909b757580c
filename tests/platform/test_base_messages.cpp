/*
 * Checks the lookup of system message texts, both directly through SystemMessageText and through
 * FormatMessageA. A code is either a Win32 error or an HRESULT, and an unknown one gives an empty
 * text from the first function and a zero length with a last error from the second. The failure
 * checks also make sure that the caller's buffer keeps its old content.
 */
#include <gtest/gtest.h>

#include "platform/messages.h"

namespace {

// The id is a DWORD, so signed HRESULT values are cast to fit beside the Win32 codes.
struct Text {
  DWORD id;
  const char* text;
};

TEST(SystemMessages, KnownCodesGiveTheSystemTextWithItsLineBreak) {
  const Text cases[] = {
      {static_cast<DWORD>(E_FAIL), "Unspecified error\r\n"},
      {static_cast<DWORD>(E_ABORT), "Operation aborted\r\n"},
      {static_cast<DWORD>(E_POINTER), "Invalid pointer\r\n"},
      {static_cast<DWORD>(E_NOTIMPL), "Not implemented\r\n"},
      {static_cast<DWORD>(E_UNEXPECTED), "Catastrophic failure\r\n"},
      {static_cast<DWORD>(E_NOINTERFACE), "No such interface supported\r\n"},
      {static_cast<DWORD>(E_INVALIDARG), "The parameter is incorrect.\r\n"},
      {static_cast<DWORD>(E_ACCESSDENIED), "Access is denied.\r\n"},
      {static_cast<DWORD>(DISP_E_TYPEMISMATCH), "Type mismatch.\r\n"},
      {static_cast<DWORD>(DISP_E_OVERFLOW), "Out of present range.\r\n"},
      {static_cast<DWORD>(REGDB_E_CLASSNOTREG), "Class not registered\r\n"},
      {static_cast<DWORD>(CLASS_E_NOAGGREGATION), "Class does not support aggregation (or class object is remote)\r\n"},
      {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
      {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
      {ERROR_INVALID_DATA, "The data is invalid.\r\n"},
      {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.\r\n"},
      {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
  };
  for (const Text& c : cases) {
    EXPECT_EQ(SystemMessageText(c.id), c.text) << std::hex << c.id;
  }
}

TEST(SystemMessages, CodesWithoutSystemTextHaveNone) {
  // The component's own codes must fall through to the engine's texts.
  for (DWORD id : {0x80040070u, 0x80040071u, 0x80040072u, 0x80041234u, 0x8007FFFEu, 99999u, 0x20040070u}) {
    EXPECT_EQ(SystemMessageText(id), "") << std::hex << id;
    std::string buffer = "untouched";
    SetLastError(ERROR_SUCCESS);
    // Here the buffer argument is the address of a std::string, which is filled only on success.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, id,
                             LANG_USER_DEFAULT, &buffer, 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(buffer, "untouched");
  }
}

TEST(SystemMessages, EveryTableWin32CodeAndItsHresultShareOneText) {
  int withText = 0;
  // Walks the whole range, including codes without a text, so that both forms must agree on having
  // none as well. Code 2, for example, is compared with 0x80070002. Zero is left out because its
  // HRESULT is zero too.
  for (DWORD code = 0; code < 2000; ++code) {
    std::string text = SystemMessageText(code);
    if (code != 0) {
      EXPECT_EQ(SystemMessageText(static_cast<DWORD>(HRESULT_FROM_WIN32(code))), text) << code;
    }
    if (text.empty()) continue;
    ++withText;
    EXPECT_TRUE(text.ends_with("\r\n")) << code;
    // The first line break must also be the last two characters, so a text has exactly one.
    EXPECT_EQ(text.find("\r\n"), text.size() - 2) << code;
  }
  // Without this lower bound the loop would also pass if every lookup came back empty.
  EXPECT_GT(withText, 40);
}

TEST(SystemMessages, FormatMessageReturnsTheLengthAndHonoursTheBufferSize) {
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  std::string buffer;
  DWORD n = FormatMessageA(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, static_cast<DWORD>(E_ABORT),
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), &buffer, 0, nullptr);
  // 17 characters and the two of the line break; the terminating zero is not counted.
  EXPECT_EQ(n, 19u);
  EXPECT_EQ(buffer, "Operation aborted\r\n");

  // Without an allocated buffer the text and its terminating zero must fit in size.
  EXPECT_EQ(FormatMessageA(flags, nullptr, static_cast<DWORD>(E_ABORT), 0, &buffer, 20, nullptr), 19u);
  buffer = "keep";
  // The text alone fills 19 bytes and leaves no room for its zero, so the call fails instead of
  // cutting the text short.
  EXPECT_EQ(FormatMessageA(flags, nullptr, static_cast<DWORD>(E_ABORT), 0, &buffer, 19, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(buffer, "keep");

  // Without the system flag the call names no source for the text, which is a parameter error, not
  // a missing message.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 2, 0, &buffer, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(FormatMessageA(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 2, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace

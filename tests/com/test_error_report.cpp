// The one mapping of failures to HRESULTs and error objects, for every kind of failure.
#include <gtest/gtest.h>

#include <new>

#include "ComFixture.h"
#include "com/ErrorReport.h"
#include "taskapi/CancelException.h"
#include "taskapi/HRException.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

namespace comtest {
namespace {

// The description expected when a code has no text to be found, so that a client still gets an
// error object with something in it.
const char* const kNoText = "(Error message was not available.)";

TEST(ErrorReport, EveryKindOfFailureBecomesAnHResultWithItsText) {
  // Each row throws one kind of exception and names the HRESULT and text it must become. The two
  // cancel rows differ only in inWorker: a cancel is E_ABORT on a worker and E_UNEXPECTED
  // elsewhere.
  const struct {
    const char* what;
    std::function<void()> fail;
    bool inWorker;
    // Matters where the exception carries no code itself: throwing 42 with ERROR_ACCESS_DENIED (5)
    // set must give 0x80070005.
    DWORD lastError;
    HRESULT expected;
    std::string description;
  } cases[] = {
      {"chosen HRESULT", [] { throw CHRException(E_INVALIDARG); }, false, 0, E_INVALIDARG,
       SystemMessageText(static_cast<DWORD>(E_INVALIDARG))},
      {"own HRESULT", [] { throw CHRException(TSL_E_NOT_ENGINE_ITEM); }, false, 0, TSL_E_NOT_ENGINE_ITEM,
       "Phone item could not be converted to Engine item."},
      {"own HRESULT, not attached", [] { throw CHRException(TSL_E_PHONE_NOT_ATTACHED); }, true, 0,
       TSL_E_PHONE_NOT_ATTACHED, "Phone was not attached."},
      {"HRESULT without any text", [] { throw CHRException(static_cast<HRESULT>(0x80041234u)); }, false, 0,
       static_cast<HRESULT>(0x80041234u), kNoText},
      {"memory", [] { throw CMemoryException(); }, false, 0, E_OUTOFMEMORY,
       SystemMessageText(static_cast<DWORD>(E_OUTOFMEMORY))},
      {"standard memory", [] { throw std::bad_alloc(); }, true, 0, E_OUTOFMEMORY,
       SystemMessageText(static_cast<DWORD>(E_OUTOFMEMORY))},
      {"file", [] { throw CFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND); }, false, 0,
       HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), SystemMessageText(ERROR_FILE_NOT_FOUND)},
      {"file without an error code", [] { throw CFileException(CFileException::genericException, 0); }, false, 0,
       E_UNEXPECTED, SystemMessageText(static_cast<DWORD>(E_UNEXPECTED))},
      {"cancel in a worker", [] { throw CCancelException(); }, true, 0, E_ABORT,
       SystemMessageText(static_cast<DWORD>(E_ABORT))},
      {"cancel elsewhere", [] { throw CCancelException(); }, false, 0, E_UNEXPECTED,
       SystemMessageText(static_cast<DWORD>(E_UNEXPECTED))},
      {"escaped _com_error", [] { throw _com_error(E_FAIL); }, true, 0, E_UNEXPECTED,
       SystemMessageText(static_cast<DWORD>(E_UNEXPECTED))},
      {"anything, with a last error", [] { throw 42; }, false, ERROR_ACCESS_DENIED,
       HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), SystemMessageText(ERROR_ACCESS_DENIED)},
  };
  for (const auto& c : cases) {
    // An empty expected text would match an empty description and hide a missing message, so the
    // test stops here.
    ASSERT_FALSE(c.description.empty()) << c.what << ": the system has no text to compare with";
    SetErrorInfo(0, nullptr);
    // Set right before the throw, because other calls on this thread may change it; the zero in
    // most rows also wipes the value of an earlier row.
    SetLastError(c.lastError);
    HRESULT hr = S_OK;
    try {
      c.fail();
    } catch (...) {
      // The exception is not passed along, only the flag, so the call has to be made inside the
      // handler, while the exception is still the current one.
      hr = ReportCurrentException(c.inWorker);
    }
    EXPECT_EQ(hr, c.expected) << c.what;
    const ErrorObject error = TakeErrorObject();
    EXPECT_TRUE(error.present) << c.what;
    EXPECT_EQ(error.description, c.description) << c.what;
    EXPECT_EQ(error.source, "Quenda.TSLEngine.1") << c.what;
    EXPECT_EQ(error.guid, IID_ITSLEngine) << c.what;
  }
}

// The Win32 form: the code's own text, the HRESULT of facility Win32; codes of 0 or less are
// HRESULTs already.
TEST(ErrorReport, Win32CodesAreDescribedByTheirOwnText) {
  // ERROR_PATH_NOT_FOUND is 3, so the HRESULT is 0x80070003, while the description is looked up
  // for the plain code.
  EXPECT_EQ(ReportWin32Error(ERROR_PATH_NOT_FOUND), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(TakeErrorObject().description, SystemMessageText(ERROR_PATH_NOT_FOUND));
  // As a signed LONG, E_FAIL is negative and must come back unchanged, not wrapped a second time.
  EXPECT_EQ(ReportWin32Error(static_cast<LONG>(E_FAIL)), E_FAIL);
  EXPECT_EQ(TakeErrorObject().description, SystemMessageText(static_cast<DWORD>(E_FAIL)));
  // HRESULT_FROM_WIN32 keeps the low 16 bits: 0x12345 becomes 0x80072345. No text is expected for
  // it.
  EXPECT_EQ(ReportWin32Error(0x12345), HRESULT_FROM_WIN32(0x2345));
  EXPECT_EQ(TakeErrorObject().description, kNoText);
}

}  // namespace
}  // namespace comtest

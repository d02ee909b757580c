/*
 * Checks the text forms that tslctl prints: quoted strings, result codes, engine events, dates and
 * failure messages. Most cases compare a value with its exact text, so a change in spacing or
 * letter case fails. The failure test also depends on the order of its calls, because the error
 * object it sets serves one message and is then gone.
 */
#include <gtest/gtest.h>

#include "platform/errorinfo.h"
#include "tslctl/Format.h"

namespace tslctl {
namespace {

// The four are the double quote, the backslash, carriage return and line feed. A tab and an
// apostrophe pass through as they are.
TEST(Format, QuoteEscapesExactlyTheFourCharacters) {
  EXPECT_EQ(Quote(""), "\"\"");
  EXPECT_EQ(Quote("Operation aborted\r\n"), "\"Operation aborted\\r\\n\"");
  EXPECT_EQ(Quote("a \"b\" c\\d"), "\"a \\\"b\\\" c\\\\d\"");
  EXPECT_EQ(Quote("tab\there"), "\"tab\there\"");
  EXPECT_EQ(Quote("Engine's"), "\"Engine's\"");
}

TEST(Format, HResultsAreEightUpperCaseHexDigits) {
  EXPECT_EQ(HResultText(S_OK), "0x00000000");
  EXPECT_EQ(HResultText(S_FALSE), "0x00000001");
  EXPECT_EQ(HResultText(static_cast<HRESULT>(0x80040071u)), "0x80040071");
  EXPECT_EQ(HResultText(E_ABORT), "0x80004004");
}

TEST(Format, EventsInTheInterfaceOrder) {
  // Arguments not given stay 0, and FormatEvent prints as many as the kind has: one for
  // DeviceNotify, two for StateChanged, three for ProgressResp.
  const auto event = [](EventKind kind, LONG a, LONG b = 0, LONG c = 0) {
    EngineEvent e;
    e.kind = kind;
    e.args[0] = a;
    e.args[1] = b;
    e.args[2] = c;
    return e;
  };
  // A ComError puts its description between the code and the second argument; without a
  // description the word null takes that place, unquoted, so it differs from an empty text.
  EngineEvent noData = event(EventKind::ComError, static_cast<LONG>(0x80040071u), -1);
  noData.description = "There is no data in Engine's memory or file.";
  EngineEvent aborted = event(EventKind::ComError, E_ABORT, 105);
  aborted.description = "Operation aborted\r\n";
  const std::pair<EngineEvent, const char*> cases[] = {
      {event(EventKind::StateChanged, 3, 6), "event StateChanged 3 6"},
      {noData, "event ComError 0x80040071 \"There is no data in Engine's memory or file.\" -1"},
      {aborted, "event ComError 0x80004004 \"Operation aborted\\r\\n\" 105"},
      {event(EventKind::ComError, E_FAIL, -1), "event ComError 0x80004005 null -1"},
      {event(EventKind::AdapterError, 6145, 105), "event AdapterError 6145 105"},
      {event(EventKind::QueryMemoryResp, 0, 100, 0), "event QueryMemoryResp 0 100 0"},
      {event(EventKind::QuerySupportResp, 0, 0, -1), "event QuerySupportResp 0 0 -1"},
      {event(EventKind::ProgressResp, 120, 7, -1), "event ProgressResp 120 7 -1"},
      {event(EventKind::DeviceNotify, 1), "event DeviceNotify 1"},
  };
  for (const auto& [e, line] : cases) EXPECT_EQ(FormatEvent(e), line);
}

// A date is a count of days since 30 December 1899 with the time as a fraction, so the .5 in
// 45413.5 is noon. 1e9 days lies far beyond the year 9999 and has no calendar form.
TEST(Format, Dates) {
  EXPECT_EQ(DateNumber(45413.5), "45413.5");
  EXPECT_EQ(DateNumber(0), "0");
  EXPECT_EQ(DateText(45413.5), "2024-05-01 12:00:00");
  EXPECT_EQ(DateText(1e9), "invalid date");
}

TEST(Format, FailureTextPrefersTheErrorObject) {
  tsl::com::ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(u"Phone was not attached.");
  // Hands the error object to the calling thread, where FailureText finds it.
  SetErrorInfo(0, create.As<IErrorInfo>().Get());
  EXPECT_EQ(FailureText(static_cast<HRESULT>(0x80040070u)), "Phone was not attached.");
  // The error object is used up; the system's text follows, without its line break.
  EXPECT_EQ(FailureText(E_INVALIDARG), "The parameter is incorrect.");
  // The code is the same as in the first call, but now there is neither an error object nor a
  // system text for it, so the number itself is shown.
  EXPECT_EQ(FailureText(static_cast<HRESULT>(0x80040070u)), "error 0x80040070");
}

}  // namespace
}  // namespace tslctl

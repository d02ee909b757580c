/*
 * Turns error codes, dates, strings and engine events into the fixed text that scripts parse.
 * FormatEvent builds one line per event from EventName, HResultText and Quote; FailureText picks
 * the message for a failed call, and FailureWithCode adds the code to it. FailureText consumes the
 * calling thread's error object, so it belongs directly after the failed call and gives that
 * description just once.
 */
#include "tslctl/Format.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "platform/bstr.h"
#include "platform/messages.h"
#include "platform/oledate.h"
#include "platform/registry.h"

namespace tslctl {

// There is no default case, so a compiler that warns about unhandled enumerators points out a new
// kind; the "?" is for a value outside the enumeration.
const char* EventName(EventKind kind) {
  switch (kind) {
    case EventKind::AdapterError: return "AdapterError";
    case EventKind::QueryMemoryResp: return "QueryMemoryResp";
    case EventKind::QuerySupportResp: return "QuerySupportResp";
    case EventKind::ProgressResp: return "ProgressResp";
    case EventKind::DeviceNotify: return "DeviceNotify";
    case EventKind::StateChanged: return "StateChanged";
    case EventKind::ComError: return "ComError";
  }
  return "?";
}

std::string HResultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      default: quoted += c;
    }
  }
  return quoted + '"';
}

std::string DateNumber(DATE date) {
  char text[32];
  // to_chars ignores the locale and writes no terminating zero, hence the string is cut at
  // result.ptr: 45413.5 gives "45413.5".
  const auto result = std::to_chars(text, text + sizeof text, date);
  return std::string(text, result.ptr);
}

std::string DateText(DATE date) {
  tsl::platform::DateParts p;
  if (!tsl::platform::DateToParts(date, p)) return "invalid date";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                p.second);
  return text;
}

std::string FormatEvent(const EngineEvent& e) {
  std::string line = std::string("event ") + EventName(e.kind);
  const auto number = [&line](LONG n) { line += ' ' + std::to_string(n); };
  switch (e.kind) {
    case EventKind::AdapterError:
    case EventKind::StateChanged:
      number(e.args[0]);
      number(e.args[1]);
      break;
    case EventKind::QueryMemoryResp:
    case EventKind::QuerySupportResp:
    case EventKind::ProgressResp:
      number(e.args[0]);
      number(e.args[1]);
      number(e.args[2]);
      break;
    case EventKind::DeviceNotify:
      number(e.args[0]);
      break;
    case EventKind::ComError:
      line += ' ' + HResultText(e.args[0]);
      // An unquoted null means there was no error object; a description that reads null comes out
      // quoted, so the two stay apart.
      line += ' ' + (e.description ? Quote(*e.description) : std::string("null"));
      number(e.args[1]);
      break;
  }
  return line;
}

std::string WithoutLineBreaks(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::optional<std::string> Description(IErrorInfo* errorInfo) {
  if (errorInfo == nullptr) return std::nullopt;
  BSTR description;
  // An object whose description cannot be fetched gives an empty string, distinct from the nullopt
  // of a null object.
  if (FAILED(errorInfo->GetDescription(&description))) return std::string();
  return Utf16ToUtf8(description.str());
}

std::string FailureText(HRESULT hr) {
  tsl::com::ComPtr<IErrorInfo> info;
  std::string text;
  if (GetErrorInfo(0, &info) == S_OK) text = Description(info.Get()).value_or("");
  if (text.empty()) text = SystemMessageText(static_cast<DWORD>(hr));
  // Stripping comes before the last test for empty, so a text made only of line breaks also falls
  // back to the code.
  text = WithoutLineBreaks(std::move(text));
  return text.empty() ? "error " + HResultText(hr) : text;
}

std::string FailureWithCode(HRESULT hr) { return FailureText(hr) + " (" + HResultText(hr) + ")"; }

}  // namespace tslctl

namespace tslctl {

std::string RegistryCause() {
  const std::string cause = tsl::registry::LastFailure();
  return cause.empty() ? "" : "; " + cause;
}

}  // namespace tslctl

/*
 * Turns HRESULTs, dates, strings and engine events into the text that scripts read and that error
 * messages show. The functions build on each other: FormatEvent combines EventName, HResultText
 * and Quote, and FailureWithCode extends FailureText, which asks the thread's error object first
 * and the system second. ShellQuoted and Printable share the UTF-8 decoder, IsControl and
 * AppendEscaped, so they start from one notion of a control character. FailureText consumes the
 * error object, so call it once per failure and before other COM calls.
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
  // Reached only by a value outside the enumeration. With no default label above, a compiler that
  // checks switches can point out a newly added kind.
  return "?";
}

std::string HResultText(HRESULT hr) {
  char text[16];
  // A failing HRESULT is negative and %X wants an unsigned value, hence the cast: -2147221391
  // prints as 0x80040071.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      // The backslash is doubled so that a backslash followed by n in the text stays distinct from
      // an escaped line feed.
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      default: quoted += c;
    }
  }
  return quoted + '"';
}

namespace {

bool IsShellSafe(char c) {
  // Written as ranges, not isalnum, so that the locale has no say. Bytes from 0x80 up match
  // nothing here, so non-ASCII words get quoted.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// What a terminal acts on instead of showing: C0 but tab, DEL and C1.
bool IsControl(char32_t cp) { return (cp < 0x20 && cp != '\t') || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F); }

void AppendHexBytes(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (const char c : bytes) {
    // Without this cast a negative char would give a negative index after the shift.
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
}

// Appends the escape of one sequence that must not be shown raw; true when it ends in \xNN.
bool AppendEscaped(std::string& out, const Utf8Sequence& sequence, std::string_view bytes) {
  if (sequence.ok && sequence.cp == '\n') out += "\\n";
  else if (sequence.ok && sequence.cp == '\r') out += "\\r";
  else if (sequence.ok && sequence.cp == '\t') out += "\\t";
  else {
    // Takes the raw bytes, not the code point, so it serves ill-formed input as well: U+0085
    // becomes \xc2\x85.
    AppendHexBytes(out, bytes);
    return true;
  }
  return false;
}

}  // namespace

// A first pass over the word picks the form, a second writes it. Single quotes cannot contain a
// quote, so each one closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string ShellQuoted(std::string_view arg) {
  if (arg.empty()) return "''";
  bool safe = true, printable = true;
  for (std::size_t at = 0; at < arg.size();) {
    const Utf8Sequence sequence = DecodeUtf8(arg, at);
    // Looking at the first byte of a sequence is enough, as a multi-byte one starts with a byte
    // that is not shell-safe.
    safe = safe && IsShellSafe(arg[at]);
    // A tab is shown as it is, but pasted into an interactive shell it would complete names.
    printable = printable && sequence.ok && !IsControl(sequence.cp) && sequence.cp != '\t';
    at += sequence.length;
  }
  if (safe) return std::string(arg);
  std::string quoted;
  if (printable) {
    quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  // ANSI-C quoting, $'...': bash, zsh, ksh and busybox sh read it (dash 0.5.12 as Debian 12
  // ships it does not), and it is the one form that gives any byte back without showing it raw. A quote
  // is written outside it, so that history expansion still sees the quoted parts as quoted;
  // a hex digit after \xNN starts a new $'...', as some shells read more than two digits.
  quoted = "$'";
  // True while the last thing written was \xNN. The bytes 01 and 'a' become $'\x01'$'a', since
  // \x01a could be read as a longer number.
  bool afterHex = false;
  for (std::size_t at = 0; at < arg.size();) {
    const Utf8Sequence sequence = DecodeUtf8(arg, at);
    const std::string_view bytes = arg.substr(at, sequence.length);
    at += sequence.length;
    if (!sequence.ok || IsControl(sequence.cp) || sequence.cp == '\t') {
      afterHex = AppendEscaped(quoted, sequence, bytes);
      continue;
    }
    if (bytes[0] == '\'') quoted += "'\\'$'";
    else if (bytes[0] == '\\') quoted += "\\\\";
    else if (afterHex && IsHexDigit(bytes[0])) quoted += "'$'" + std::string(bytes);
    else quoted += bytes;
    afterHex = false;
  }
  return quoted + "'";
}

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // Plain ASCII in one run, the common case.
    std::size_t plain = at;
    // Tab stops the run too, but IsControl lets it through below, so it is still shown as it is.
    while (plain < text.size() && static_cast<unsigned char>(text[plain]) >= 0x20 &&
           static_cast<unsigned char>(text[plain]) < 0x7F)
      ++plain;
    shown.append(text, at, plain - at);
    at = plain;
    if (at == text.size()) break;
    const Utf8Sequence sequence = DecodeUtf8(text, at);
    const std::string_view bytes = text.substr(at, sequence.length);
    at += sequence.length;
    // A backslash in the text is not doubled, so the result is for reading and cannot be turned
    // back into the original.
    if (sequence.ok && !IsControl(sequence.cp)) shown += bytes;
    else AppendEscaped(shown, sequence, bytes);
  }
  return shown;
}

std::string DateNumber(DATE date) {
  char text[32];
  // to_chars ignores the locale and writes no terminating NUL, so the string is built from the two
  // pointers.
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
      // An absent description is the bare word null, which a script can tell from the quoted text
      // "null".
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
  // A failed call gives an empty text rather than none, as none stands for a null object.
  if (FAILED(errorInfo->GetDescription(&description))) return std::string();
  return Utf16ToUtf8(description.str());
}

std::string FailureText(HRESULT hr) {
  tsl::com::ComPtr<IErrorInfo> info;
  std::string text;
  if (GetErrorInfo(0, &info) == S_OK) text = Description(info.Get()).value_or("");
  // An empty description counts as no description, so the system's text gets its turn.
  if (text.empty()) text = SystemMessageText(static_cast<DWORD>(hr));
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

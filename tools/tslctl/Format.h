// The stable text forms of the script mode: HRESULTs, quoted strings, dates and the one-line
// form of every engine event.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/errorinfo.h"
#include "platform/types.h"

namespace tslctl {

enum class EventKind { AdapterError, QueryMemoryResp, QuerySupportResp, ProgressResp, DeviceNotify, StateChanged, ComError };

// One event as the sink received it. args holds the numeric parameters in the interface's
// order; for ComError they are Error and item, its error object's description is apart.
struct EngineEvent {
  EventKind kind = EventKind::StateChanged;
  LONG args[3] = {0, 0, 0};
  std::optional<std::string> description;  // ComError only; none when the error object was null
  bool onCallingThread = false;            // raised on the thread that made the current call
};

const char* EventName(EventKind kind);

// "0x80040071"
std::string HResultText(HRESULT hr);
// The text in double quotes with ", \, line feed and carriage return escaped.
std::string Quote(std::string_view text);
// One argument as a POSIX shell reads it back as exactly that word when pasted: safe words as
// they are, others in single quotes, and a word with control characters or bytes that are not
// UTF-8 in $'...' with those written as \n, \t, \r or \xNN, so that none reaches the terminal.
std::string ShellQuoted(std::string_view arg);
// The text with control characters (C0 but tab, DEL, C1) shown as \n, \r or \x1b and every
// byte that is not part of well-formed UTF-8 as \xNN; everything else as it is.
std::string Printable(std::string_view text);
// A DATE as the shortest decimal that reads back as the same number.
std::string DateNumber(DATE date);
// "2024-05-01 12:00:00"; "invalid date" outside the valid range.
std::string DateText(DATE date);
// "event ComError 0x80040071 "There is no data in Engine's memory or file." -1"
std::string FormatEvent(const EngineEvent& event);

// The text without its trailing line breaks (system texts and descriptions end with one).
std::string WithoutLineBreaks(std::string text);
// The description of an error object (UTF-8), or none for a null object.
std::optional<std::string> Description(IErrorInfo* errorInfo);
// The calling thread's error object's description for a failed call, else the system's text
// for hr, else the HRESULT itself; trailing line breaks removed. Clears the error object.
std::string FailureText(HRESULT hr);
// FailureText followed by the code in parentheses: "Access is denied. (0x80070005)".
std::string FailureWithCode(HRESULT hr);
// What the registry last failed on, naming its file (and the line of a malformed one), as
// "; FILE, line N: what"; "" when nothing failed there.
std::string RegistryCause();

}  // namespace tslctl

/*
 * Turns one line of script text into a ScriptCall. The line is split into tokens, the first one or
 * two of them are looked up in a table of verbs, and a switch on the verb checks the arguments and
 * fills in the fields that verb uses. Nothing is executed here, and errors come back as text for
 * the caller to place. ParseDate serves the date argument and can be called on its own.
 */
#include "tslctl/ScriptLine.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/oledate.h"
#include "tslctl/Items.h"

namespace tslctl {

namespace {

struct VerbInfo {
  Verb verb;
  const char* name;
  const char* arguments;  // for messages; "" when there are none
};

// ParseScriptLine searches this table by name and VerbName by verb. The argument text only feeds
// usage messages, so a change of grammar needs the switch in ParseScriptLine changed as well.
// Verb::None has no row, and its name is therefore "".
constexpr VerbInfo kVerbs[] = {
    {Verb::State, "State", ""},
    {Verb::GetPhoneInfo, "GetPhoneInfo", ""},
    {Verb::Initialize, "Initialize", ""},
    {Verb::QueryMemory, "QueryMemory", "ITEM"},
    {Verb::QuerySupport, "QuerySupport", "ITEM"},
    {Verb::Select, "Select", "ITEM true|false|NUMBER"},
    {Verb::ErasePhone, "ErasePhone", ""},
    {Verb::ReadPhone, "ReadPhone", ""},
    {Verb::WritePhone, "WritePhone", ""},
    {Verb::Cancel, "Cancel", ""},
    {Verb::ReadFile, "ReadFile", "ITEM PATH"},
    {Verb::WriteFile, "WriteFile", "ITEM PATH"},
    {Verb::GetPhoneDateTime, "GetPhoneDateTime", ""},
    {Verb::PutPhoneDateTime, "PutPhoneDateTime", "VALUE"},
    {Verb::IsWrittenToSim, "IsWrittenToSim", "ITEM"},
    {Verb::Wait, "wait", ""},
    {Verb::Sleep, "sleep", "MS"},
    {Verb::SimAttach, "sim attach", "IMAGE"},
    {Verb::SimRemove, "sim remove", ""},
    {Verb::SimDelay, "sim delay", "MS [OPERATION]"},
    {Verb::SimFault, "sim fault", "OPERATION TIMES|always [HRESULT [ADAPTER_ERROR]]"},
    {Verb::SimClear, "sim clear", ""},
};

// Splits on blanks; a token in double quotes may hold blanks and the escapes of Quote.
bool Tokenize(std::string_view line, std::vector<std::string>& tokens, std::string& error) {
  // A carriage return counts as a blank, so lines ending in CR LF parse like others. A quote opens
  // a string only at the start of a token; inside a bare word it is an ordinary character.
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i == line.size()) return true;
    std::string token;
    if (line[i] == '"') {
      for (++i;; ++i) {
        if (i == line.size()) {
          error = "unterminated string";
          return false;
        }
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char c = line[++i];
          // A backslash before n or r makes a line break character, and before anything else it
          // yields that character. So "C:\\new" gives C:\new, while "C:\new" gives C: followed by
          // a line feed and ew.
          token += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
          token += line[i];
        }
      }
      // Steps over the closing quote. No blank is required after it, so "a"b gives the two tokens
      // a and b.
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token += line[i++];
    }
    tokens.push_back(std::move(token));
  }
}

// The whole text must be the number: 12ms stops after 12 and is refused, as are an empty text, a
// leading plus sign and a value too large for T.
template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  // from_chars does not take the prefix itself and would stop at the x.
  if (base == 16 && text.starts_with("0x")) text.remove_prefix(2);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseDouble(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

const char* VerbName(Verb verb) {
  for (const VerbInfo& info : kVerbs) {
    if (info.verb == verb) return info.name;
  }
  return "";
}

bool ParseDate(std::string_view text, DATE& date) {
  // A text that is a number throughout is judged as a number only; out of range, it is not tried
  // as a calendar date.
  if (ParseDouble(text, date)) return tsl::platform::IsValidDate(date);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
  const std::string copy(text);
  // %n stores how many characters were read and is not counted in the result. 2024-05-06T07:08
  // gives 5 fields and 16 characters; with :09 added it gives 6 and 19. A lone colon at the end
  // leaves the count at 16 of 17, so the size check below refuses it.
  const int fields = std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d%n:%2d%n", &year, &month, &day, &hour, &minute,
                                 &consumed, &second, &consumed);
  if (fields < 5 || static_cast<std::size_t>(consumed) != copy.size()) return false;
  return tsl::platform::PartsToDate(year, month, day, hour, minute, second, date);
}

bool ParseScriptLine(std::string_view line, ScriptCall& call, std::string& error) {
  // Starts from the defaults, so nothing of an earlier line survives in fields this verb does not
  // set.
  call = ScriptCall();
  std::vector<std::string> t;
  if (!Tokenize(line, t, error)) return false;
  // Succeeds with the verb still None, which tells the caller that there is nothing to run. A #
  // after the first token is an ordinary argument.
  if (t.empty() || t[0].starts_with("#")) return true;

  std::string name = t[0];
  std::size_t first = 1;  // index of the first argument
  if (name == "sim") {
    if (t.size() < 2) {
      error = "sim needs an action: attach, remove, delay, fault or clear";
      return false;
    }
    // The table holds both words as one name, joined by a single blank, however they were spaced
    // in the line.
    name += " " + t[1];
    first = 2;
  }
  const VerbInfo* info = nullptr;
  for (const VerbInfo& v : kVerbs) {
    if (name == v.name) info = &v;
  }
  if (info == nullptr) {
    error = "unknown call \"" + name + "\"";
    return false;
  }
  const std::vector<std::string> a(t.begin() + static_cast<std::ptrdiff_t>(first), t.end());
  // Returns false so that a case can set the message and fail in one statement; info is known to
  // be found by now.
  const auto usage = [&] {
    error = std::string("usage: ") + info->name + (*info->arguments ? " " : "") + info->arguments;
    return false;
  };
  const auto item = [&](const std::string& text) {
    const std::optional<LONG> value = ParseItem(text);
    if (value) call.item = *value;
    else error = "\"" + text + "\" is neither a number nor an item name";
    return value.has_value();
  };

  call.verb = info->verb;
  switch (info->verb) {
    case Verb::QueryMemory:
    case Verb::QuerySupport:
    case Verb::IsWrittenToSim:
      if (a.size() != 1) return usage();
      return item(a[0]);
    case Verb::Select: {
      if (a.size() != 2) return usage();
      if (!item(a[0])) return false;
      int value = 0;
      // Numbers let a script pass values that are neither true nor false. The range covers 16 bits
      // read as signed or unsigned: 65535 becomes -1, the same as VARIANT_TRUE, while 1 stays 1.
      if (a[1] == "true") call.checked = VARIANT_TRUE;
      else if (a[1] == "false") call.checked = VARIANT_FALSE;
      else if (ParseNumber(a[1], value) && value >= -32768 && value <= 65535) call.checked = static_cast<VARIANT_BOOL>(value);
      else return usage();
      return true;
    }
    case Verb::ReadFile:
    case Verb::WriteFile:
      if (a.size() != 2) return usage();
      call.text = a[1];
      return item(a[0]);
    case Verb::PutPhoneDateTime:
      if (a.size() != 1) return usage();
      if (!ParseDate(a[0], call.date)) {
        error = "\"" + a[0] + "\" is neither an OLE date number nor YYYY-MM-DDTHH:MM";
        return false;
      }
      return true;
    case Verb::SimAttach:
      if (a.size() != 1) return usage();
      call.text = a[0];
      return true;
    case Verb::Sleep:
      if (a.size() != 1 || !ParseNumber(a[0], call.number) || call.number < 0) return usage();
      return true;
    case Verb::SimDelay:
      if (a.empty() || a.size() > 2 || !ParseNumber(a[0], call.number) || call.number < 0) return usage();
      // Without an operation the delay is set for "*".
      call.text = a.size() == 2 ? a[1] : "*";
      return true;
    case Verb::SimFault:
      if (a.size() < 2 || a.size() > 4) return usage();
      call.text = a[0];
      // E_FAIL, used unless the line names another HRESULT.
      call.hr = static_cast<HRESULT>(0x80004005u);
      // -1 stands for always, which is why a negative count typed in the script is refused.
      if (a[1] == "always") call.number = -1;
      else if (!ParseNumber(a[1], call.number) || call.number < 0) return usage();
      if (a.size() > 2) {
        ULONG code = 0;
        // ParseNumber would take the digits without a prefix too, so 0x is demanded separately:
        // 0x80070005 passes and 80070005 does not.
        if (!ParseNumber(a[2], code, 16) || !a[2].starts_with("0x")) return usage();
        call.hr = static_cast<HRESULT>(code);
      }
      if (a.size() > 3 && !ParseNumber(a[3], call.adapterError)) return usage();
      return true;
    default:
      // The remaining verbs take no arguments, so even one extra token is an error.
      return a.empty() ? true : usage();
  }
}

}  // namespace tslctl

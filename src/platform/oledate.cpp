/*
 * Converts between DATE values, calendar parts and U.S. date text. A DATE counts days from 30
 * December 1899, with the time of day as its fraction. The conversions rest on two functions:
 * PartsToDate checks the fields and builds the number, and DateToParts takes it apart again. Text
 * is read in steps: Tokenize splits it, TakeTime claims the tokens of a time, and ParseUsDate
 * sorts the remaining numbers into month, day and year. The locale arguments are not used; the
 * U.S. form applies throughout.
 */
#include "platform/oledate.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace tsl::platform {
namespace {

constexpr long long kDaysFrom1970To1899_12_30 = -25569;
constexpr int kSecondsPerDay = 86400;

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

bool IsLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12 or the index runs outside the table; PartsToDate tests the month before it
// calls this.
int DaysInMonth(long long y, int m) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (era arithmetic over 400 years).
long long DaysFromCivil(long long y, int m, int d) {
  // Counting the year from March puts the leap day at its end, so month lengths follow one
  // formula. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 is 719468, and the result is 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// 0 to 29 become 2000 to 2029, 30 to 99 become 1930 to 1999, and from 100 on the year is kept.
int WindowYear(int year) { return year < 30 ? 2000 + year : year < 100 ? 1900 + year : year; }

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// --- The U.S. date parser ---------------------------------------------------------------------

struct Token {
  enum Kind { kNumber, kWord, kSeparator } kind;
  int value = 0;   // number
  int digits = 0;  // number
  std::string text;  // word, lower case; separator character
  // Set by TakeTime so that the date pass in ParseUsDate skips the tokens of the time.
  bool used = false;
};

using tsl::text::IsValueBlank;

std::optional<std::vector<Token>> Tokenize(std::u16string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (IsValueBlank(c)) {
      ++i;
    } else if (c >= u'0' && c <= u'9') {
      Token t{Token::kNumber, 0, 0, {}};
      for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Nine digits at most, so the value cannot overflow an int.
        if (++t.digits > 9) return std::nullopt;
        t.value = t.value * 10 + (text[i] - u'0');
      }
      tokens.push_back(std::move(t));
    } else if ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') {
      // Setting bit 0x20 folds A-Z to a-z, and no character outside the ASCII letters can land in
      // that range, so the cast to char loses nothing. Words and numbers need no blank between
      // them: "10am" gives a number and a word.
      Token t{Token::kWord, 0, 0, {}};
      for (; i < text.size() && (text[i] | 0x20) >= u'a' && (text[i] | 0x20) <= u'z'; ++i)
        t.text.push_back(static_cast<char>(text[i] | 0x20));
      tokens.push_back(std::move(t));
    } else if (c == u':' || c == u'/' || c == u'-' || c == u'.' || c == u',') {
      tokens.push_back(Token{Token::kSeparator, 0, 0, std::string(1, static_cast<char>(c))});
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

// The word (lower case) is the name, or its first three letters, in any case.
bool IsNameOrAbbreviation(const std::string& word, std::string_view name) {
  if (word.size() != name.size() && word.size() != 3) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (word[i] != (name[i] | 0x20)) return false;
  return true;
}

// 1-12 for a month name or abbreviation ("sept" too), else 0.
int MonthFromWord(const std::string& word) {
  for (std::size_t m = 0; m < kMonthNames.size(); ++m)
    if (IsNameOrAbbreviation(word, kMonthNames[m]) || (m == 8 && word == "sept")) return static_cast<int>(m) + 1;
  return 0;
}

bool IsDayName(const std::string& word) {
  for (const char* day : kDayNames)
    if (IsNameOrAbbreviation(word, day)) return true;
  return false;
}

bool IsSep(const std::vector<Token>& t, std::size_t i, char c) {
  return i < t.size() && t[i].kind == Token::kSeparator && t[i].text[0] == c;
}
bool IsNum(const std::vector<Token>& t, std::size_t i) { return i < t.size() && t[i].kind == Token::kNumber; }
int AmPm(const std::vector<Token>& t, std::size_t i) {  // 1 AM, 2 PM, 0 neither
  if (i >= t.size() || t[i].kind != Token::kWord) return 0;
  return t[i].text == "am" ? 1 : t[i].text == "pm" ? 2 : 0;
}

struct ParsedTime {
  bool present = false;
  int hour = 0, minute = 0, second = 0;
};

// Finds "h:mm[:ss] [AM|PM]" or "h AM|PM", marks its tokens used and checks its fields.
bool TakeTime(std::vector<Token>& t, ParsedTime& time) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!IsNum(t, i)) continue;
    std::size_t end = i + 1;
    int fields[3] = {t[i].value, 0, 0};
    int count = 1;
    // Takes up to two more fields, each only when a colon and a number follow together. For
    // "3:45:10 PM" the fields are 3, 45 and 10, and end stops at the word.
    while (count < 3 && IsSep(t, end, ':') && IsNum(t, end + 1)) {
      fields[count++] = t[end + 1].value;
      end += 2;
    }
    const int marker = AmPm(t, end);
    // A lone number without AM or PM belongs to the date, as the 3 in "3/4/2020" does.
    if (count == 1 && marker == 0) continue;
    if (marker) ++end;
    if (time.present) return false;  // two times
    time.present = true;
    int hour = fields[0];
    if (marker) {
      // With a marker the hour is on the 12-hour clock: 12 AM becomes 0, 12 PM stays 12, 3 PM
      // becomes 15, and 13 PM is refused.
      if (hour > 12) return false;
      if (hour == 12) hour = 0;
      if (marker == 2) hour += 12;
    }
    if (hour > 23 || fields[1] > 59 || fields[2] > 59) return false;
    time.hour = hour, time.minute = fields[1], time.second = fields[2];
    for (std::size_t k = i; k < end; ++k) t[k].used = true;
    i = end - 1;
  }
  return true;
}

struct Number {
  int value, digits;
};
bool IsYearLike(const Number& n) { return n.digits >= 3 || n.value > 31; }

HRESULT ParseUsDate(std::u16string_view text, ULONG flags, DATE& out) {
  auto tokens = Tokenize(text);
  if (!tokens || tokens->empty()) return DISP_E_TYPEMISMATCH;
  ParsedTime time;
  if (!TakeTime(*tokens, time)) return DISP_E_TYPEMISMATCH;

  int month = 0;
  std::vector<Number> nums;
  bool leading = true;  // a day name is allowed before anything else of the date
  for (const Token& t : *tokens) {
    if (t.used) continue;
    if (t.kind == Token::kNumber) {
      nums.push_back({t.value, t.digits});
    } else if (t.kind == Token::kSeparator) {
      // A colon that TakeTime did not claim is a broken time, as in "1:2:3:4"; other separators
      // carry no meaning and are skipped.
      if (t.text[0] == ':') return DISP_E_TYPEMISMATCH;
      continue;
    } else if (const int m = MonthFromWord(t.text); m && !month) {
      month = m;
    } else if (!(leading && IsDayName(t.text))) {
      return DISP_E_TYPEMISMATCH;
    }
    // Separators and time tokens skip this line, so one day name may come before the month and
    // numbers; a second one is refused.
    leading = false;
  }

  // The year keeps its digit count: only a year written with one or two digits is windowed.
  bool hasDate = true;
  // The current year stands in when the text has none; four digits keep it out of the windowing
  // below.
  Number year{CurrentYear(), 4};
  int day = 1;
  if (month) {
    if (nums.size() == 1) {
      // "March 2020" is the first of that month, "March 15" is that day in the current year.
      if (IsYearLike(nums[0])) year = nums[0];
      else day = nums[0].value;
    } else if (nums.size() == 2) {
      const bool yearFirst = IsYearLike(nums[0]);
      year = nums[yearFirst ? 0 : 1], day = nums[yearFirst ? 1 : 0].value;
    } else {
      return DISP_E_TYPEMISMATCH;
    }
  } else if (nums.empty()) {
    if (!time.present) return DISP_E_TYPEMISMATCH;
    hasDate = false;
  } else if (nums.size() == 2) {
    // "2020/3" is year and month, "3/2020" and "3/45" are month and year, "3/4" is March 4 of the
    // current year.
    if (nums[0].digits >= 3) year = nums[0], month = nums[1].value;
    else if (IsYearLike(nums[1])) month = nums[0].value, year = nums[1];
    else month = nums[0].value, day = nums[1].value;
  } else if (nums.size() == 3) {
    // Only a first number of three or more digits reads as year, month, day ("2020-03-04"); the
    // rest are month, day, year.
    if (nums[0].digits >= 3) year = nums[0], month = nums[1].value, day = nums[2].value;
    else month = nums[0].value, day = nums[1].value, year = nums[2];
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  int fullYear = year.digits <= 2 ? WindowYear(year.value) : year.value;
  if (!hasDate || (flags & VAR_TIMEVALUEONLY)) fullYear = 1899, month = 12, day = 30;
  if (flags & VAR_DATEVALUEONLY) time = ParsedTime{};
  // Field ranges are checked here: "13/4/2020" fails on month 13 and is not tried again as day and
  // month.
  return PartsToDate(fullYear, month, day, time.hour, time.minute, time.second, out) ? S_OK : DISP_E_TYPEMISMATCH;
}

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string UsDateText(const DateParts& p) {
  return std::to_string(p.month) + '/' + std::to_string(p.day) + '/' + std::to_string(p.year);
}

std::string UsTimeText(const DateParts& p) {
  const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
  return std::to_string(hour12) + ':' + TwoDigits(p.minute) + ':' + TwoDigits(p.second) + (p.hour < 12 ? " AM" : " PM");
}

}  // namespace

// The extra day at each end leaves room for the time of day. A negative serial has its time
// subtracted, so times on the earliest day lie below its whole number. NaN and infinities fail
// here, before DateToParts converts to an integer.
bool IsValidDate(DATE date) { return std::isfinite(date) && date > kMinDate - 1.0 && date < kMaxDate + 1.0; }

bool DateToParts(DATE date, DateParts& parts) {
  if (!IsValidDate(date)) return false;
  const double whole = std::trunc(date);
  long long serial = static_cast<long long>(whole);
  // The fraction is a time going forward whatever the sign: -1.25 is 06:00 on 29 December 1899,
  // not 18:00 the day before.
  long long seconds = std::llround(std::fabs(date - whole) * kSecondsPerDay);
  // Rounding can reach a full day: 0.999999 gives 86400 seconds, which becomes midnight of serial
  // 1.
  if (seconds >= kSecondsPerDay) {
    ++serial;
    seconds -= kSecondsPerDay;
  }
  // That carry may step past the last valid day, so the limit is tested again.
  if (serial > static_cast<long long>(kMaxDate)) return false;
  CivilFromDays(serial + kDaysFrom1970To1899_12_30, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  // The remainder may be negative, down to -6, and adding 13 makes it positive. Serial 0 gives 13
  // % 7 + 1 = 7, Saturday; serial -1 gives 6, Friday.
  parts.dayOfWeek = static_cast<int>(((serial % 7) + 13) % 7) + 1;  // day 0 was a Saturday
  parts.dayOfYear = static_cast<int>(serial + kDaysFrom1970To1899_12_30 - DaysFromCivil(parts.year, 1, 1)) + 1;
  return true;
}

// Writes date only on success. A year below 100 is refused, so two-digit years must be windowed by
// the caller beforehand.
bool PartsToDate(int year, int month, int day, int hour, int minute, int second, DATE& date) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  const double serial = static_cast<double>(DaysFromCivil(year, month, day) - kDaysFrom1970To1899_12_30);
  const double time = (hour * 3600 + minute * 60 + second) / static_cast<double>(kSecondsPerDay);
  date = serial >= 0 ? serial + time : serial - time;
  return true;
}

}  // namespace tsl::platform

using tsl::platform::DateParts;
using tsl::platform::kDayNames;
using tsl::platform::kMonthNames;

// wDayOfWeek and the milliseconds are ignored, and a year below 100 is windowed first.
INT SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out) {
  if (!st || !out) return FALSE;
  return tsl::platform::PartsToDate(tsl::platform::WindowYear(st->wYear), st->wMonth, st->wDay, st->wHour,
                                    st->wMinute, st->wSecond, *out)
             ? TRUE
             : FALSE;
}

// SYSTEMTIME counts weekdays from Sunday 0, DateParts from Sunday 1. The milliseconds are 0
// because DateToParts rounds to whole seconds.
INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* out) {
  DateParts p;
  if (!out || !tsl::platform::DateToParts(date, p)) return FALSE;
  *out = SYSTEMTIME{static_cast<WORD>(p.year),   static_cast<WORD>(p.month),  static_cast<WORD>(p.dayOfWeek - 1),
                    static_cast<WORD>(p.day),    static_cast<WORD>(p.hour),   static_cast<WORD>(p.minute),
                    static_cast<WORD>(p.second), 0};
  return TRUE;
}

HRESULT VarBstrFromDate(DATE date, LCID, ULONG flags, BSTR* out) {
  if (!out) return E_INVALIDARG;
  DateParts p;
  if (!tsl::platform::DateToParts(date, p)) return E_INVALIDARG;
  const bool dayZero = p.year == 1899 && p.month == 12 && p.day == 30;
  const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
  // Day zero stands for no date and midnight for no time, but one part always remains: 2.5 gives
  // "1/1/1900 12:00:00 PM", 2.0 "1/1/1900" and 0.0 "12:00:00 AM".
  bool withDate = !dayZero, withTime = !midnight || dayZero;
  if (flags & VAR_TIMEVALUEONLY) withDate = false, withTime = true;
  // Tested last, so it wins when both flags are set.
  if (flags & VAR_DATEVALUEONLY) withDate = true, withTime = false;
  std::string text = withDate ? tsl::platform::UsDateText(p) : "";
  if (withTime) text += (text.empty() ? "" : " ") + tsl::platform::UsTimeText(p);
  *out = BSTR(Utf8ToUtf16(text));
  return S_OK;
}

HRESULT VarDateFromStr(std::u16string_view text, LCID, ULONG flags, DATE* out) {
  if (!out) return E_INVALIDARG;
  return tsl::platform::ParseUsDate(text, flags, *out);
}

// --- COleDateTime -------------------------------------------------------------------------------

COleDateTime::COleDateTime(DATE date) noexcept
    : m_dt(date), m_status(tsl::platform::IsValidDate(date) ? valid : invalid) {}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) noexcept {
  SetDateTime(year, month, day, hour, minute, second);
}

// Unlike the constructor from fields, this one accepts a two-digit year, because
// SystemTimeToVariantTime windows it.
COleDateTime::COleDateTime(const SYSTEMTIME& st) noexcept {
  m_status = SystemTimeToVariantTime(&st, &m_dt) ? valid : invalid;
  if (m_status == invalid) m_dt = 0.0;
}

COleDateTime COleDateTime::GetCurrentTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A leap second may show as 60, which PartsToDate would refuse.
  return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec > 59 ? 59 : local.tm_sec);
}

// Returns 0 on success and 1 on failure. Years are taken as given, so 20 is invalid rather than
// 2020.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept {
  if (tsl::platform::PartsToDate(year, month, day, hour, minute, second, m_dt)) {
    m_status = valid;
    return 0;
  }
  m_dt = 0.0;
  m_status = invalid;
  return 1;
}

// The field getters go through here, so a null or invalid value gives -1 from each.
bool COleDateTime::Parts(DateParts& parts) const noexcept {
  return m_status == valid && tsl::platform::DateToParts(m_dt, parts);
}

int COleDateTime::GetYear() const noexcept {
  DateParts p;
  return Parts(p) ? p.year : -1;
}
int COleDateTime::GetMonth() const noexcept {
  DateParts p;
  return Parts(p) ? p.month : -1;
}
int COleDateTime::GetDay() const noexcept {
  DateParts p;
  return Parts(p) ? p.day : -1;
}
int COleDateTime::GetHour() const noexcept {
  DateParts p;
  return Parts(p) ? p.hour : -1;
}
int COleDateTime::GetMinute() const noexcept {
  DateParts p;
  return Parts(p) ? p.minute : -1;
}
int COleDateTime::GetSecond() const noexcept {
  DateParts p;
  return Parts(p) ? p.second : -1;
}
int COleDateTime::GetDayOfWeek() const noexcept {
  DateParts p;
  return Parts(p) ? p.dayOfWeek : -1;
}
int COleDateTime::GetDayOfYear() const noexcept {
  DateParts p;
  return Parts(p) ? p.dayOfYear : -1;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept {
  return m_status == valid && VariantTimeToSystemTime(m_dt, &st);
}

std::string COleDateTime::Format(std::string_view format) const {
  if (m_status == null) return {};
  DateParts p;
  if (!Parts(p)) return "Invalid DateTime";
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out.push_back(format[i]);
      continue;
    }
    // The # counts as a modifier only when a code follows it; a trailing "%#" is copied as it
    // stands.
    const bool noZeros = format[i + 1] == '#' && i + 2 < format.size();
    const char code = format[i + (noZeros ? 2 : 1)];
    auto number = [&](int v, int width) {
      char buf[16];
      // A width of 1 adds no zeros, so day 5 is "05" for %d and "5" for %#d.
      std::snprintf(buf, sizeof buf, "%0*d", noZeros ? 1 : width, v);
      out += buf;
    };
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    switch (code) {
      case 'a': out += std::string(kDayNames[static_cast<std::size_t>(p.dayOfWeek - 1)]).substr(0, 3); break;
      case 'A': out += kDayNames[static_cast<std::size_t>(p.dayOfWeek - 1)]; break;
      case 'b': out += std::string(kMonthNames[static_cast<std::size_t>(p.month - 1)]).substr(0, 3); break;
      case 'B': out += kMonthNames[static_cast<std::size_t>(p.month - 1)]; break;
      // Formats by calling itself with numeric codes only, so it goes no deeper than one level.
      case 'c': out += Format("%m/%d/%y %H:%M:%S"); break;
      case 'x': out += Format("%m/%d/%y"); break;
      case 'X': out += Format("%H:%M:%S"); break;
      case 'd': number(p.day, 2); break;
      case 'H': number(p.hour, 2); break;
      case 'I': number(hour12, 2); break;
      case 'j': number(p.dayOfYear, 3); break;
      case 'm': number(p.month, 2); break;
      case 'M': number(p.minute, 2); break;
      case 'S': number(p.second, 2); break;
      case 'w': number(p.dayOfWeek - 1, 1); break;
      case 'y': number(p.year % 100, 2); break;
      case 'Y': number(p.year, 1); break;
      case 'p': out += p.hour < 12 ? "AM" : "PM"; break;
      case '%': out.push_back('%'); break;
      default: out.append(format.substr(i, noZeros ? 3 : 2)); break;
    }
    i += noZeros ? 2 : 1;
  }
  return out;
}

bool COleDateTime::ParseDateTime(std::string_view text, DWORD flags, LCID lcid) {
  if (SUCCEEDED(VarDateFromStr(Utf8ToUtf16(text), lcid, flags, &m_dt))) {
    m_status = valid;
    return true;
  }
  // The earlier value is lost when the text cannot be read.
  m_dt = 0.0;
  m_status = invalid;
  return false;
}

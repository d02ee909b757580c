// OLE dates: a DATE counts days since 1899-12-30 with the time of day as the fraction. For a
// negative DATE the integer part is the day and the fraction, taken as its absolute value, is
// the time of that day (-1.25 is 1899-12-29 06:00). Valid dates run from 100-01-01 00:00:00 to
// 9999-12-31 23:59:59; conversions to calendar parts round to the nearest second.
//
// Text is U.S. English, whatever locale is asked for: dates are formatted "5/12/2003 2:30:00 PM"
// and parsed from the common U.S. forms (see VarDateFromStr).
#pragma once

#include <string>
#include <string_view>

#include "platform/bstr.h"
#include "platform/hresult.h"

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;  // 0 is Sunday
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

// Flags of VarBstrFromDate, VarDateFromStr and COleDateTime::ParseDateTime.
inline constexpr ULONG VAR_TIMEVALUEONLY = 0x1;
inline constexpr ULONG VAR_DATEVALUEONLY = 0x2;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// TRUE on success. Milliseconds are ignored; years 0-29 mean 2000-2029 and 30-99 mean 1930-1999.
INT SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out);
// TRUE on success; FALSE for a date outside the valid range. Milliseconds are always 0.
INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* out);

// "M/D/YYYY h:mm:ss AM" with the date alone at midnight and the time alone on day 0
// (VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY force one part). E_INVALIDARG outside the valid range.
HRESULT VarBstrFromDate(DATE date, LCID lcid, ULONG flags, BSTR* out);

// Parses a U.S. English date and/or time, surrounded by blanks if need be:
//   dates  "2003-05-12", "2003/5/12", "5/12/2003", "5-12-03", "5.12.2003", "5/12" (this year),
//          "May 12, 2003", "12 May 2003", "12-May-03", "May 2003" (the 1st); month names and
//          three-letter abbreviations in any case; a leading day name is ignored
//   times  "14:30", "14:30:15", "2:30 PM", "2:30:00 pm", "2 PM", before or after the date
// Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999. A time alone is on day 0, a date
// alone at midnight. Text that is no date, and impossible dates or times, give DISP_E_TYPEMISMATCH.
HRESULT VarDateFromStr(std::u16string_view text, LCID lcid, ULONG flags, DATE* out);

namespace tsl::platform {

inline constexpr DATE kMinDate = -657434.0;  // 100-01-01; the whole of that day is valid
inline constexpr DATE kMaxDate = 2958465.0;  // 9999-12-31; the whole of that day is valid

// A DATE is valid when it falls on a day from kMinDate to kMaxDate (times included).
bool IsValidDate(DATE date);

struct DateParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  int dayOfWeek = 0;  // 1 is Sunday
  int dayOfYear = 0;  // 1 is January 1st
};

// False outside the valid range (also when rounding to the second leaves it).
bool DateToParts(DATE date, DateParts& parts);
// False for an impossible date or time or a year outside 100-9999 (no two-digit window here).
bool PartsToDate(int year, int month, int day, int hour, int minute, int second, DATE& date);

}  // namespace tsl::platform

// The class library's date and time value: a DATE with a status.
class COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  COleDateTime() noexcept = default;  // day 0, valid
  COleDateTime(DATE date) noexcept;   // invalid outside the valid range
  COleDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;
  COleDateTime(const SYSTEMTIME& st) noexcept;

  static COleDateTime GetCurrentTime();  // local time, to the second

  DateTimeStatus GetStatus() const noexcept { return m_status; }
  void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
  operator DATE() const noexcept { return m_dt; }

  // 0 on success; 1 (and status invalid) for an impossible date or time.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;
  int SetDate(int year, int month, int day) noexcept { return SetDateTime(year, month, day, 0, 0, 0); }
  int SetTime(int hour, int minute, int second) noexcept { return SetDateTime(1899, 12, 30, hour, minute, second); }

  // -1 when the value is not a valid date. GetDayOfWeek: 1 is Sunday; GetDayOfYear: 1 is Jan 1.
  int GetYear() const noexcept;
  int GetMonth() const noexcept;
  int GetDay() const noexcept;
  int GetHour() const noexcept;
  int GetMinute() const noexcept;
  int GetSecond() const noexcept;
  int GetDayOfWeek() const noexcept;
  int GetDayOfYear() const noexcept;
  bool GetAsSystemTime(SYSTEMTIME& st) const noexcept;

  // strftime-style codes, U.S. English: %a %A %b %B %c %d %H %I %j %m %M %p %S %w %x %X %y %Y %%;
  // '#' after '%' drops leading zeros (%#d). Other characters are copied. A null value formats as
  // the empty text, an invalid one as "Invalid DateTime".
  std::string Format(std::string_view format) const;
  // Sets the value from text (VarDateFromStr rules, flags VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY).
  // False, with the value 0.0 and status invalid, when the text is no date.
  bool ParseDateTime(std::string_view text, DWORD flags = 0, LCID lcid = LOCALE_USER_DEFAULT);

  friend bool operator==(const COleDateTime& a, const COleDateTime& b) noexcept {
    return a.m_status == b.m_status && a.m_dt == b.m_dt;
  }

  DATE m_dt = 0.0;
  DateTimeStatus m_status = valid;

 private:
  bool Parts(tsl::platform::DateParts& parts) const noexcept;
};

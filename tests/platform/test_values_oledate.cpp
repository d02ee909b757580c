/*
 * Checks dates held as one floating-point number: whole days from 30 December 1899, with the time
 * of day as the fraction. Tests of the conversion between that number and calendar fields come
 * first, followed by SYSTEMTIME, parsing and formatting of US English text, and finally the
 * COleDateTime class. HasParts turns a number back into fields, so most parsing results are judged
 * through DateToParts. Comparisons of computed numbers mostly allow a small tolerance, because a
 * second has no exact binary fraction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "platform/oledate.h"

namespace {

using tsl::platform::DateParts;
using tsl::platform::DateToParts;
using tsl::platform::PartsToDate;

// One second as a fraction of a day. It is not exact in binary, so sums built from it are compared
// by parts or with a tolerance.
constexpr double kSecond = 1.0 / 86400.0;
constexpr DATE k2003_05_12 = 37753.0;

struct Calendar {
  int year, month, day, hour, minute, second;
};

::testing::AssertionResult HasParts(DATE date, Calendar want) {
  // Compares the six calendar fields and leaves the day of week and day of year to their own test.
  // A date outside the valid range is a failure with its own message, since the fields then have
  // no meaning.
  DateParts p;
  if (!DateToParts(date, p)) return ::testing::AssertionFailure() << date << " has no parts";
  const Calendar got{p.year, p.month, p.day, p.hour, p.minute, p.second};
  if (got.year == want.year && got.month == want.month && got.day == want.day && got.hour == want.hour &&
      got.minute == want.minute && got.second == want.second)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << date << " is " << got.year << "-" << got.month << "-" << got.day << " "
                                       << got.hour << ":" << got.minute << ":" << got.second;
}

TEST(OleDate, DayNumbersOfKnownDates) {
  struct Case {
    Calendar when;
    DATE date;
  };
  // For negative numbers the whole part counts days backwards, while the fraction still runs
  // forwards within the day. So -1.25 is day -1, 29 December, plus 0.25 of a day, 6:00, and not
  // 18:00 of the day before. In the same way -36357.75 is 18:00 on its day.
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0.0},
      {{1899, 12, 31, 0, 0, 0}, 1.0},
      {{1899, 12, 29, 6, 0, 0}, -1.25},  // negative: the fraction is the time of that day
      {{1899, 12, 30, 12, 0, 0}, 0.5},
      {{1900, 2, 28, 0, 0, 0}, 60.0},  // 1900 is no leap year
      {{1900, 3, 1, 0, 0, 0}, 61.0},
      {{2000, 2, 29, 0, 0, 0}, 36585.0},  // 2000 is one
      {{2000, 3, 1, 0, 0, 0}, 36586.0},
      {{2003, 5, 12, 14, 30, 0}, k2003_05_12 + 14.5 / 24},
      {{100, 1, 1, 0, 0, 0}, -657434.0},
      {{100, 1, 1, 12, 0, 0}, -657434.5},
      {{9999, 12, 31, 0, 0, 0}, 2958465.0},
      {{1800, 6, 15, 18, 0, 0}, -36357.75},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(HasParts(c.date, c.when));
    // Starts far outside the valid range, so an output that was never written cannot pass the
    // comparison below. The tolerance of 1e-9 day is less than a tenth of a millisecond.
    DATE back = 1e9;
    ASSERT_TRUE(PartsToDate(c.when.year, c.when.month, c.when.day, c.when.hour, c.when.minute, c.when.second, back));
    EXPECT_NEAR(back, c.date, 1e-9) << c.when.year << "-" << c.when.month << "-" << c.when.day;
  }
  // -0.5 lies on day 0 as well: the integer part is the day, whatever the sign.
  EXPECT_TRUE(HasParts(-0.5, {1899, 12, 30, 12, 0, 0}));
}

TEST(OleDate, LeapYearsFollowTheGregorianRule) {
  DATE d = 0;
  EXPECT_FALSE(PartsToDate(1900, 2, 29, 0, 0, 0, d));
  EXPECT_TRUE(PartsToDate(2000, 2, 29, 0, 0, 0, d));
  EXPECT_FALSE(PartsToDate(2100, 2, 29, 0, 0, 0, d));
  EXPECT_TRUE(PartsToDate(2004, 2, 29, 0, 0, 0, d));
  EXPECT_FALSE(PartsToDate(2003, 2, 29, 0, 0, 0, d));
  DATE feb28 = 0, mar1 = 0;
  ASSERT_TRUE(PartsToDate(2100, 2, 28, 0, 0, 0, feb28));
  ASSERT_TRUE(PartsToDate(2100, 3, 1, 0, 0, 0, mar1));
  // With no 29 February in 2100, the two dates must be neighbours. This checks the day count
  // itself, not just the refusal of the impossible date.
  EXPECT_EQ(mar1 - feb28, 1.0);
}

TEST(OleDate, ValidRangeEdges) {
  EXPECT_TRUE(HasParts(2958465.0 + 86399 * kSecond, {9999, 12, 31, 23, 59, 59}));
  // The earliest day is negative, so its later hours have smaller numbers: 23:59:59 lies just
  // above -657435. A lower bound of -657434 would wrongly cut off that day's afternoon.
  EXPECT_TRUE(HasParts(-657434.0 - 86399 * kSecond, {100, 1, 1, 23, 59, 59}));
  DateParts p;
  EXPECT_FALSE(DateToParts(2958466.0, p));
  EXPECT_FALSE(DateToParts(2958465.0 + 86399.6 * kSecond, p));  // rounds into year 10000
  EXPECT_FALSE(DateToParts(-657435.0, p));
  // NaN compares false with everything, so a check that only asks whether a date is below or above
  // the limits would let it through.
  EXPECT_FALSE(DateToParts(NAN, p));
  EXPECT_FALSE(DateToParts(INFINITY, p));
  DATE d = 0;
  // Years are taken as they stand here. The two-digit window belongs to the text and SYSTEMTIME
  // conversions, which is why 99 is refused here but means 1999 there.
  EXPECT_FALSE(PartsToDate(99, 12, 31, 0, 0, 0, d));
  EXPECT_FALSE(PartsToDate(10000, 1, 1, 0, 0, 0, d));
  // Each entry has a single field out of range, so no other field can be the cause of the refusal.
  for (const Calendar& bad : {Calendar{2003, 2, 30, 0, 0, 0}, Calendar{2003, 13, 1, 0, 0, 0},
                              Calendar{2003, 0, 1, 0, 0, 0}, Calendar{2003, 4, 31, 0, 0, 0},
                              Calendar{2003, 1, 0, 0, 0, 0}, Calendar{2003, 1, 1, 24, 0, 0},
                              Calendar{2003, 1, 1, 0, 60, 0}, Calendar{2003, 1, 1, 0, 0, 60}})
    EXPECT_FALSE(PartsToDate(bad.year, bad.month, bad.day, bad.hour, bad.minute, bad.second, d)) << bad.month;
}

// Rounding can carry into the next day: 86399.7 seconds become 86400, which is midnight of the day
// after. For a negative date the carry still goes forward in time, so about -1.9999965, late on 29
// December, becomes day 0 and the number jumps by nearly two.
TEST(OleDate, RoundsToTheNearestSecond) {
  EXPECT_TRUE(HasParts(k2003_05_12 + 1.4 * kSecond, {2003, 5, 12, 0, 0, 1}));
  EXPECT_TRUE(HasParts(k2003_05_12 + 1.6 * kSecond, {2003, 5, 12, 0, 0, 2}));
  EXPECT_TRUE(HasParts(k2003_05_12 + 86399.7 * kSecond, {2003, 5, 13, 0, 0, 0}));  // into the next day
  EXPECT_TRUE(HasParts(-1.0 - 86399.7 * kSecond, {1899, 12, 30, 0, 0, 0}));       // negative, too
  EXPECT_TRUE(HasParts(0.1 * kSecond, {1899, 12, 30, 0, 0, 0}));
}

// Days of the week run from 1 for Sunday to 7 for Saturday. Day -1 must be 6, a case where a plain
// remainder of a negative number would go wrong. 12 May is day 31 + 28 + 31 + 30 + 12 = 132.
TEST(OleDate, DayOfWeekAndDayOfYear) {
  DateParts p;
  ASSERT_TRUE(DateToParts(k2003_05_12, p));
  EXPECT_EQ(p.dayOfWeek, 2);  // a Monday
  EXPECT_EQ(p.dayOfYear, 132);
  ASSERT_TRUE(DateToParts(0.0, p));
  EXPECT_EQ(p.dayOfWeek, 7);  // day 0 was a Saturday
  EXPECT_EQ(p.dayOfYear, 364);
  ASSERT_TRUE(DateToParts(-1.0, p));
  EXPECT_EQ(p.dayOfWeek, 6);
  ASSERT_TRUE(DateToParts(36891.0, p));  // 2000-12-31
  EXPECT_EQ(p.dayOfYear, 366);
}

TEST(OleDate, SystemTimeConversions) {
  SYSTEMTIME st;
  // The fraction 0.75 is 18:00, and the extra 0.4 second is rounded away, so the milliseconds are
  // zero instead of 400.
  ASSERT_TRUE(VariantTimeToSystemTime(k2003_05_12 + 0.75 + 0.4 * kSecond, &st));
  EXPECT_EQ(st.wYear, 2003);
  EXPECT_EQ(st.wMonth, 5);
  EXPECT_EQ(st.wDay, 12);
  EXPECT_EQ(st.wDayOfWeek, 1);  // Monday, Sunday being 0
  EXPECT_EQ(st.wHour, 18);
  EXPECT_EQ(st.wMinute, 0);
  EXPECT_EQ(st.wSecond, 0);
  EXPECT_EQ(st.wMilliseconds, 0);
  EXPECT_FALSE(VariantTimeToSystemTime(3e6, &st));

  DATE d = 0;
  st.wMilliseconds = 999;  // ignored
  ASSERT_TRUE(SystemTimeToVariantTime(&st, &d));
  EXPECT_NEAR(d, k2003_05_12 + 0.75, 1e-9);
  // The other fields stay as the first conversion left them, so 3 must give the same date as 2003
  // did.
  st.wYear = 3;  // two-digit years follow the window
  ASSERT_TRUE(SystemTimeToVariantTime(&st, &d));
  EXPECT_NEAR(d, k2003_05_12 + 0.75, 1e-9);
  st.wYear = 99;
  ASSERT_TRUE(SystemTimeToVariantTime(&st, &d));
  EXPECT_EQ(COleDateTime(d).GetYear(), 1999);
  // The day of week is left over from the earlier date and plays no part; the call fails because
  // 2003 has no 29 February.
  st.wYear = 2003, st.wMonth = 2, st.wDay = 29;
  EXPECT_FALSE(SystemTimeToVariantTime(&st, &d));
}

struct ParseCase {
  const char16_t* text;
  Calendar when;
};

TEST(OleDate, ParsesUsEnglishDates) {
  // Text without a year, such as "5/12", takes the current one, so that expectation can only be
  // worked out at run time.
  const int thisYear = COleDateTime::GetCurrentTime().GetYear();
  // Numeric dates are read month first unless the year leads. Two-digit years up to 29 fall in the
  // 2000s and from 30 in the 1900s. Time alone lands on day 0, and a month with only a year means
  // its first day. On the 12-hour clock 12:05 AM is 0:05 and 12:05 PM stays 12:05.
  const ParseCase cases[] = {
      {u"2003-05-12 14:30", {2003, 5, 12, 14, 30, 0}},
      {u"2003-05-12 14:30:15", {2003, 5, 12, 14, 30, 15}},
      {u"2003-05-12", {2003, 5, 12, 0, 0, 0}},
      {u"2003/5/12", {2003, 5, 12, 0, 0, 0}},
      {u"5/12/2003", {2003, 5, 12, 0, 0, 0}},
      {u"5/12/2003 2:30 PM", {2003, 5, 12, 14, 30, 0}},
      {u"5/12/2003 2:30:00 pm", {2003, 5, 12, 14, 30, 0}},
      {u"5/12/2003 12:05 AM", {2003, 5, 12, 0, 5, 0}},
      {u"5/12/2003 12:05 PM", {2003, 5, 12, 12, 5, 0}},
      {u"2:30 PM 5/12/2003", {2003, 5, 12, 14, 30, 0}},
      {u"5/12/03", {2003, 5, 12, 0, 0, 0}},
      {u"5/12/29", {2029, 5, 12, 0, 0, 0}},
      {u"5/12/30", {1930, 5, 12, 0, 0, 0}},
      {u"5/12/99", {1999, 5, 12, 0, 0, 0}},
      {u"5-12-2003", {2003, 5, 12, 0, 0, 0}},
      {u"5.12.2003", {2003, 5, 12, 0, 0, 0}},
      {u"May 12, 2003", {2003, 5, 12, 0, 0, 0}},
      {u"may 12 2003", {2003, 5, 12, 0, 0, 0}},
      {u"12 May 2003", {2003, 5, 12, 0, 0, 0}},
      {u"12-MAY-03", {2003, 5, 12, 0, 0, 0}},
      {u"September 1, 2003", {2003, 9, 1, 0, 0, 0}},
      {u"Sept 1, 2003", {2003, 9, 1, 0, 0, 0}},
      {u"Monday, May 12, 2003 2:30 PM", {2003, 5, 12, 14, 30, 0}},
      {u"Dec 2003", {2003, 12, 1, 0, 0, 0}},
      {u"  5/12/2003  ", {2003, 5, 12, 0, 0, 0}},
      {u"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59}},
      {u"100-01-01", {100, 1, 1, 0, 0, 0}},
      {u"14:30", {1899, 12, 30, 14, 30, 0}},
      {u"2:30:00 PM", {1899, 12, 30, 14, 30, 0}},
      {u"2 PM", {1899, 12, 30, 14, 0, 0}},
      {u"0:00", {1899, 12, 30, 0, 0, 0}},
      {u"5/12", {thisYear, 5, 12, 0, 0, 0}},
      {u"May 12", {thisYear, 5, 12, 0, 0, 0}},
  };
  for (const ParseCase& c : cases) {
    // Day -1 is not the answer to any case, so an output left unwritten shows up in HasParts.
    DATE d = -1;
    const std::u16string text = c.text;
    ASSERT_EQ(VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &d), S_OK) << Utf16ToUtf8(text);
    EXPECT_TRUE(HasParts(d, c.when)) << Utf16ToUtf8(text);
  }
}

TEST(OleDate, RejectsTextThatIsNoDate) {
  // "13/1/2003" shows that the order is not swapped to make a date fit, and "37753" that a bare
  // day number is not accepted as text. "5/12/0099" has a year written with four digits, so the
  // two-digit window does not apply and year 99 is out of range. A "T" between date and time is
  // refused as well, which BackupFileFormRoundTrips has to work around.
  const char16_t* cases[] = {
      u"",          u"   ",          u"hello",       u"2003-02-30",      u"2/29/2003",     u"13/1/2003",
      u"5/12/2003 25:00", u"14:60",  u"1:30 PM PM",  u"37753",           u"1/2/3/4",       u"May June 1",
      u"5/12/2003T14:30", u"13:00 PM", u"10000-01-01", u"5/12/0099",    u"12:00:00:00",   u"5/12/2003 #",
      u"1:00 2:00",  u"Monday",
  };
  for (const char16_t* c : cases) {
    DATE d = 0;
    EXPECT_EQ(VarDateFromStr(c, LOCALE_USER_DEFAULT, 0, &d), DISP_E_TYPEMISMATCH) << Utf16ToUtf8(c);
  }
  // A missing output is reported as a bad argument, distinct from text that cannot be read.
  EXPECT_EQ(VarDateFromStr(u"5/12/2003", LOCALE_USER_DEFAULT, 0, nullptr), E_INVALIDARG);
}

TEST(OleDate, ParseFlagsKeepOnePart) {
  DATE d = 0;
  ASSERT_EQ(VarDateFromStr(u"5/12/2003 14:30", 0, VAR_DATEVALUEONLY, &d), S_OK);
  EXPECT_EQ(d, k2003_05_12);
  ASSERT_EQ(VarDateFromStr(u"5/12/2003 18:00", 0, VAR_TIMEVALUEONLY, &d), S_OK);
  // Compared exactly, because 18:00 is 0.75 of a day and has an exact binary form. The date part
  // is dropped, leaving day 0.
  EXPECT_EQ(d, 0.75);
}

TEST(OleDate, FormatsUsText) {
  struct Case {
    DATE date;
    ULONG flags;
    const char16_t* text;
  };
  // Without flags a part is left out when it says nothing: midnight drops the time, and day 0
  // drops the date. For 0.0 both would apply, and the time wins. -0.5 also lies on day 0 and so
  // prints as plain noon. Month, day and hour have no leading zeros, while minutes and seconds
  // have two digits.
  const Case cases[] = {
      {k2003_05_12 + 14.5 / 24, 0, u"5/12/2003 2:30:00 PM"},
      {k2003_05_12, 0, u"5/12/2003"},                          // midnight: the date alone
      {k2003_05_12 + kSecond, 0, u"5/12/2003 12:00:01 AM"},
      {k2003_05_12 + 0.5, 0, u"5/12/2003 12:00:00 PM"},
      {0.75, 0, u"6:00:00 PM"},                                // day 0: the time alone
      {0.0, 0, u"12:00:00 AM"},
      {-0.5, 0, u"12:00:00 PM"},
      {-1.25, 0, u"12/29/1899 6:00:00 AM"},
      {-657434.0, 0, u"1/1/100"},
      {k2003_05_12 + 0.75, VAR_DATEVALUEONLY, u"5/12/2003"},
      {k2003_05_12 + 0.75, VAR_TIMEVALUEONLY, u"6:00:00 PM"},
  };
  for (const Case& c : cases) {
    BSTR text;
    ASSERT_EQ(VarBstrFromDate(c.date, LOCALE_USER_DEFAULT, c.flags, &text), S_OK) << c.date;
    EXPECT_EQ(text.str(), c.text) << c.date;
  }
  BSTR text;
  EXPECT_EQ(VarBstrFromDate(3e6, LOCALE_USER_DEFAULT, 0, &text), E_INVALIDARG);
}

TEST(OleDate, FormattedTextParsesBack) {
  // The list includes a date alone, a time alone, a negative date and both ends of the range. The
  // time alone comes back because parsing puts it on day 0, and year 100 because its three digits
  // escape the two-digit window.
  for (DATE d : {k2003_05_12 + 14.5 / 24 + 15 * kSecond, k2003_05_12, 0.75, -1.25, 2958465.0 + 86399 * kSecond,
                 -657434.0, 60.0, 36585.0}) {
    BSTR text;
    ASSERT_EQ(VarBstrFromDate(d, LOCALE_USER_DEFAULT, 0, &text), S_OK);
    DATE back = 1e9;
    ASSERT_EQ(VarDateFromStr(text.str(), LOCALE_USER_DEFAULT, 0, &back), S_OK) << Utf16ToUtf8(text.str());
    EXPECT_NEAR(back, d, 1e-9) << Utf16ToUtf8(text.str());
  }
}

// A default object is valid and equals day 0, so it cannot be told from that date by its status.
// Invalid objects answer -1 from the getters, a value that no real field has.
TEST(COleDateTime, StatusAndParts) {
  const COleDateTime fresh;
  EXPECT_EQ(fresh.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(static_cast<DATE>(fresh), 0.0);
  EXPECT_EQ(fresh.GetYear(), 1899);

  const COleDateTime when(2003, 5, 12, 14, 30, 15);
  ASSERT_EQ(when.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(when.GetYear(), 2003);
  EXPECT_EQ(when.GetMonth(), 5);
  EXPECT_EQ(when.GetDay(), 12);
  EXPECT_EQ(when.GetHour(), 14);
  EXPECT_EQ(when.GetMinute(), 30);
  EXPECT_EQ(when.GetSecond(), 15);
  EXPECT_EQ(when.GetDayOfWeek(), 2);
  EXPECT_EQ(when.GetDayOfYear(), 132);

  const COleDateTime impossible(2003, 2, 30, 0, 0, 0);
  EXPECT_EQ(impossible.GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(impossible.GetYear(), -1);
  EXPECT_EQ(COleDateTime(3e6).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(3e6).GetMonth(), -1);

  COleDateTime set;
  // The return value is the status as a number, 1 for invalid and 0 for valid. A failed call does
  // not spoil the object: the next valid one sets it right.
  EXPECT_EQ(set.SetDateTime(2003, 2, 29, 0, 0, 0), 1);
  EXPECT_EQ(set.GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(set.SetDateTime(2004, 2, 29, 23, 59, 59), 0);
  EXPECT_EQ(set.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(set.GetDay(), 29);

  SYSTEMTIME st;
  // Going to SYSTEMTIME and back must give an equal object, which works because this time has no
  // fraction of a second.
  ASSERT_TRUE(when.GetAsSystemTime(st));
  EXPECT_EQ(COleDateTime(st), when);
  EXPECT_FALSE(impossible.GetAsSystemTime(st));
}

TEST(COleDateTime, FormatCodes) {
  const COleDateTime when(2003, 5, 2, 14, 7, 9);  // a Friday
  struct Case {
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {"%Y-%m-%dT%H:%M", "2003-05-02T14:07"},
      {"%y %I %p %S %j", "03 02 PM 09 122"},
      {"%a %A %b %B", "Fri Friday May May"},
      {"%#m/%#d/%Y %#I:%M", "5/2/2003 2:07"},
      {"100%% %w", "100% 5"},
      {"%x %X", "05/02/03 14:07:09"},
      {"%c", "05/02/03 14:07:09"},
      {"%q%", "%q%"},
  };
  for (const Case& c : cases) EXPECT_EQ(when.Format(c.format), c.text) << c.format;
  // Hour 0 has to print as 12 on the 12-hour clock.
  EXPECT_EQ(COleDateTime(2003, 1, 5, 0, 30, 0).Format("%I %p %b"), "12 AM Jan");
  EXPECT_EQ(COleDateTime(0.0).Format("%Y-%m-%dT%H:%M"), "1899-12-30T00:00");
  EXPECT_EQ(COleDateTime(-657434.0).Format("%Y"), "100");
  // An invalid date gives a fixed text whatever the format, while the null status below gives an
  // empty string.
  EXPECT_EQ(COleDateTime(3e6).Format("%Y"), "Invalid DateTime");
  COleDateTime none;
  none.SetStatus(COleDateTime::null);
  EXPECT_EQ(none.Format("%Y"), "");
}

// The backup file writes "%Y-%m-%dT%H:%M" and reads it back with every "T" replaced by a space.
TEST(COleDateTime, BackupFileFormRoundTrips) {
  // The seconds are zero in each entry because the format does not write them; any other value
  // would be lost on the way.
  for (const Calendar& c : {Calendar{2003, 5, 12, 14, 30, 0}, Calendar{1899, 12, 30, 0, 0, 0},
                            Calendar{100, 1, 1, 0, 1, 0}, Calendar{3000, 12, 31, 23, 59, 0},
                            Calendar{1900, 2, 28, 12, 0, 0}}) {
    const COleDateTime when(c.year, c.month, c.day, c.hour, c.minute, c.second);
    std::string text = when.Format("%Y-%m-%dT%H:%M");
    for (char& ch : text)
      if (ch == 'T') ch = ' ';
    COleDateTime back;
    ASSERT_TRUE(back.ParseDateTime(text)) << text;
    EXPECT_EQ(back, when) << text;
  }
}

// A failure overwrites the earlier date with zero, so the old value cannot be mistaken for the
// result. The same object then parses good text again, and the flag in the last call removes the
// time.
TEST(COleDateTime, ParseFailureLeavesAnInvalidZero) {
  COleDateTime when(2003, 5, 12, 0, 0, 0);
  EXPECT_FALSE(when.ParseDateTime("not a date"));
  EXPECT_EQ(when.GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(when.m_dt, 0.0);
  EXPECT_TRUE(when.ParseDateTime("5/12/2003 2:30 PM"));
  EXPECT_EQ(when, COleDateTime(2003, 5, 12, 14, 30, 0));
  EXPECT_TRUE(when.ParseDateTime("5/12/2003 2:30 PM", VAR_DATEVALUEONLY));
  EXPECT_EQ(when, COleDateTime(2003, 5, 12, 0, 0, 0));
}

TEST(COleDateTime, CurrentTimeIsLocalTime) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const COleDateTime current = COleDateTime::GetCurrentTime();
  ASSERT_EQ(current.GetStatus(), COleDateTime::valid);
  // In std::tm years count from 1900 and months from 0, hence the two additions.
  const COleDateTime expected(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec);
  // The clock is read twice, here and inside GetCurrentTime, so a few seconds may pass between. An
  // answer in UTC would be off by hours wherever local time differs from it.
  EXPECT_NEAR(static_cast<DATE>(current), static_cast<DATE>(expected), 5 * kSecond);
}

}  // namespace

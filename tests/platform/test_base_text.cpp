#include <gtest/gtest.h>

#include <string_view>

#include "platform/text.h"

namespace {

using namespace tsl::text;

// The backup file and the value parsers rely on different blanks; neither set may drift.
TEST(Text, TheTwoBlankSetsDifferWhereTheirParsersNeedIt) {
  // The sets differ at three places: vertical tab and form feed are blank only to IsCSpace, the
  // no-break space 0xA0 only to IsValueBlank.
  struct Case {
    char16_t c;
    bool cSpace;
    bool valueBlank;
  };
  const Case cases[] = {
      {u' ', true, true},   {u'\t', true, true},  {u'\n', true, true},    {u'\r', true, true},
      {u'\v', true, false}, {u'\f', true, false}, {0xA0, false, true},    {u'\b', false, false},
      {u'x', false, false}, {0x2007, false, false}, {0x0E, false, false}, {0, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCSpace(c.c), c.cSpace) << static_cast<int>(c.c);
    EXPECT_EQ(IsValueBlank(c.c), c.valueBlank) << static_cast<int>(c.c);
  }
}

TEST(Text, HexDigitsInEitherCaseAndNothingElse) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue(u'c'), 12);
  // Includes the direct neighbours of the digit ranges, such as '/' and ':' around 0 to 9, to
  // catch bounds that are off by one.
  for (const char c : std::string_view("gG/:@`xX -")) EXPECT_EQ(HexDigitValue(c), -1) << c;
  EXPECT_EQ(HexDigitValue(static_cast<char16_t>(0xFF10)), -1);  // a full-width zero
  // Where char is signed this value is negative, and it must still be rejected.
  EXPECT_EQ(HexDigitValue(static_cast<char>(0xE1)), -1);
}

// A cut that would end between the halves of a pair ends before the pair.
TEST(Text, ACutToALengthNeverSplitsASurrogatePair) {
  const std::u16string_view text = u"ABCDEFGHIJKLM\U0001F600XYZ";  // the pair is the 14th and 15th units
  struct Case {
    std::size_t length;
    std::u16string_view kept;
  };
  const Case cases[] = {
      {14, u"ABCDEFGHIJKLM"}, {13, u"ABCDEFGHIJKLM"}, {15, u"ABCDEFGHIJKLM\U0001F600"},
      {0, u""},               {18, text},             {100, text},
  };
  for (const Case& c : cases) EXPECT_EQ(CutToLength(text, c.length), c.kept) << c.length;
  EXPECT_EQ(CutToLength(u"\U0001F600", 1), u"");
  // A lone low half is a whole unit of its own and may end the cut.
  EXPECT_EQ(CutLength(u"a\xDE00" u"b", 2), 2u);
}

TEST(Text, TrimAndCursor) {
  EXPECT_EQ(Trim(std::u16string_view(u"\u00A0 a b\t"), IsValueBlank), u"a b");
  EXPECT_EQ(Trim(std::u16string_view(u"\u00A0a"), IsCSpace<char16_t>), u"\u00A0a");
  EXPECT_EQ(TrimLeft(std::string_view(" \t"), IsCSpace<char>), "");

  TextCursor<char> cursor(" -12x");
  cursor.SkipWhile(IsCSpace<char>);
  EXPECT_FALSE(cursor.Take('+'));
  EXPECT_TRUE(cursor.Take('-'));
  EXPECT_EQ(cursor.TakeWhile([](char c) { return c >= '0' && c <= '9'; }), "12");
  // One blank, the minus sign and two digits have been consumed; the failed Take('+') moved
  // nothing.
  EXPECT_EQ(cursor.Position(), 4u);
  EXPECT_EQ(cursor.Next(), 'x');
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_EQ(cursor.Peek(), '\0');
  EXPECT_EQ(cursor.Next(), '\0');
  EXPECT_EQ(cursor.Rest(), "");
}

}  // namespace

/*
 * Pins down how CString builds, searches, cuts, edits, formats, compares and hashes byte strings.
 * Mid, Left and Right return new strings and leave their source alone, while Replace, Remove,
 * Insert and Delete change the string in place and return a count or the new length. The editing
 * test is therefore one running sequence, in which each expectation depends on the calls before
 * it. The tests share no state with one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "platform/cstring.h"

namespace {

TEST(CStringTest, ConstructionAndAccess) {
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_EQ(CString("abcdef", 3), "abc");
  // A negative length gives an empty string; it does not mean "up to the terminating zero".
  EXPECT_EQ(CString("ab", -1), "");
  EXPECT_EQ(CString('x', 3), "xxx");
  CString s(std::string("hé"));  // UTF-8: lengths are bytes
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s[0], 'h');
  // The length is 3, so index 3 is the first one refused.
  EXPECT_THROW(s.GetAt(3), std::out_of_range);
  const char* p = s;
  EXPECT_STREQ(p, "hé");
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, FindFromIndexAndReverseFind) {
  CString s("a,b,,c");
  EXPECT_EQ(s.Find(','), 1);
  EXPECT_EQ(s.Find(',', 1), 1);
  EXPECT_EQ(s.Find(',', 2), 3);
  EXPECT_EQ(s.Find(",,"), 3);
  // The commas stand at 1, 3 and 4, so from index 4 only a single comma is left and the pair no
  // longer matches.
  EXPECT_EQ(s.Find(",,", 4), -1);
  EXPECT_EQ(s.Find('c', 6), -1);  // start at the end
  EXPECT_EQ(s.Find('a', 7), -1);  // start past the end
  EXPECT_EQ(s.Find('a', -5), 0);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.ReverseFind(','), 4);
  EXPECT_EQ(s.ReverseFind('z'), -1);
  // The earliest position in the string wins, not the order in the set: 'b' at 2 comes before 'c'
  // at 5.
  EXPECT_EQ(s.FindOneOf("cb"), 2);
}

TEST(CStringTest, SubstringsClampOutOfRangeArguments) {
  CString s("hello");
  // A negative start moves to 0 with the count kept whole, so Mid(-2, 2) still gives two
  // characters.
  struct Case {
    CString got;
    const char* want;
  } cases[] = {
      {s.Mid(1, 3), "ell"}, {s.Mid(3, 10), "lo"}, {s.Mid(5), ""},     {s.Mid(9), ""},     {s.Mid(9, 2), ""},
      {s.Mid(-2, 2), "he"}, {s.Mid(1, -1), ""},   {s.Left(2), "he"},  {s.Left(9), "hello"}, {s.Left(-1), ""},
      {s.Right(3), "llo"},  {s.Right(9), "hello"}, {s.Right(0), ""},
      {CString("key=val").SpanExcluding("="), "key"}, {CString("123abc").SpanIncluding("0123456789"), "123"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CStringTest, ReplaceRemoveInsertDelete) {
  CString s("aaa");
  EXPECT_EQ(s.Replace("a", "aa"), 3);  // replacement text is not searched again
  EXPECT_EQ(s, "aaaaaa");
  // Matches do not overlap: six characters hold three pairs.
  EXPECT_EQ(s.Replace("aa", ""), 3);
  EXPECT_EQ(s, "");
  s = "C:\\dir\\file";
  EXPECT_EQ(s.Replace('\\', '/'), 2);
  EXPECT_EQ(s, "C:/dir/file");
  // An empty search text matches nowhere and leaves the string unchanged.
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(s.Replace("zz", "x"), 0);
  EXPECT_EQ(s, "C:/dir/file");
  EXPECT_EQ(s.Remove('/'), 2);
  EXPECT_EQ(s, "C:dirfile");
  EXPECT_EQ(s.Insert(2, "/"), 10);
  // An index past the end appends, and a negative one inserts at the front.
  EXPECT_EQ(s.Insert(99, '!'), 11);
  EXPECT_EQ(s.Insert(-1, '<'), 12);
  EXPECT_EQ(s, "<C:/dirfile!");
  EXPECT_EQ(s.Delete(0), 11);
  EXPECT_EQ(s.Delete(6, 100), 6);
  EXPECT_EQ(s.Delete(50, 2), 6);
  EXPECT_EQ(s, "C:/dir");
}

TEST(CStringTest, FormatOfAnyLengthAndAppendFormat) {
  std::string big(10000, 'x');
  CString s;
  s.Format("%s-%d", big.c_str(), 42);
  EXPECT_EQ(s.GetLength(), 10003);
  EXPECT_EQ(s.Right(3), "-42");
  s.Format("%s%ld.WAV", "Memo", 1L);
  EXPECT_EQ(s, "Memo1.WAV");
  // 2.25 is exact in binary, so the tie rounds to the even digit, 2.2, and zeros pad it to width
  // five.
  s.AppendFormat(" %05.1f", 2.25);
  EXPECT_EQ(s, "Memo1.WAV 002.2");
  s.Format("[%s]", s.GetString());  // formatting from its own content
  EXPECT_EQ(s, "[Memo1.WAV 002.2]");
  s.Format("%s", "");
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, ComparisonsCaseAndTrim) {
  CString s("Hello");
  EXPECT_TRUE(s == "Hello");
  EXPECT_TRUE("Hello" == s);
  EXPECT_TRUE(s != "hello");
  EXPECT_LT(s.Compare("Help"), 0);
  EXPECT_GT(s.Compare(nullptr), 0);
  EXPECT_EQ(s.CompareNoCase("hELLO"), 0);
  EXPECT_LT(s.CompareNoCase("hellp"), 0);
  EXPECT_GT(s.CompareNoCase("hell"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
  // Case conversion touches ASCII letters only; the bytes of é stay as they are.
  EXPECT_EQ(CString("Ab-é").MakeUpper(), "AB-é");
  EXPECT_EQ(CString("Ab-É").MakeLower(), "ab-É");
  EXPECT_EQ(CString(" \t x y \r\n").Trim(), "x y");
  EXPECT_EQ(CString("  x ").TrimLeft(), "x ");
  EXPECT_EQ(CString("  x ").TrimRight(), "  x");
  EXPECT_EQ(CString("--x--").Trim('-'), "x");
  // The argument is a set of characters to strip from both ends, not a prefix or suffix to match
  // whole.
  EXPECT_EQ(CString("xyxAyx").Trim("xy"), "A");
  EXPECT_EQ(CString("   ").Trim(), "");
  EXPECT_EQ(CString("abc").MakeReverse(), "cba");
}

TEST(CStringTest, ConcatenationAndHashing) {
  CString s = CString("a") + "b" + 'c' + CString("d");
  s += "e";
  s += 'f';
  EXPECT_EQ(s, "abcdef");
  EXPECT_EQ("x" + s, "xabcdef");
  std::unordered_set<CString> set{CString("one"), CString("two")};
  EXPECT_EQ(set.count(CString("one")), 1u);
  EXPECT_EQ(set.count(CString("three")), 0u);
}

}  // namespace

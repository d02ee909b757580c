/*
 * Converts text between UTF-8 and UTF-16 and checks the two string types that rest on it, BSTR and
 * _bstr_t. The first tests fix the conversion itself, including what ill-formed input turns into;
 * the later ones rely on it when a _bstr_t is built from narrow text or read back as such. Null
 * and empty text are told apart by IsNull and operator!, but not by comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/bstr.h"

namespace {

// Uses characters of one, two, three and four UTF-8 bytes. U+1F600 needs a surrogate pair: less
// 0x10000 it is 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00.
TEST(Utf, RoundTripsEveryPlane) {
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // A é € 😀 z
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, (std::u16string{u'A', 0xE9, 0x20AC, 0xD83D, 0xDE00, u'z'}));
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf, IllFormedInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // A sequence that starts well but is cut short gives one U+FFFD, as E2 82 does. Where the second
  // byte is already impossible after the first, each byte gives its own, so ED A0 80 becomes
  // three.
  const Case cases[] = {
      {"a\x80z", u"a\uFFFDz"},              // stray continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE2\x82", u"\uFFFD"},              // truncated at the end
      {"\xE2\x82z", u"\uFFFDz"},            // truncated before an ASCII byte
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD800, u'b'}), "a\xEF\xBF\xBD" "b");  // lone surrogate
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00}), "\xEF\xBF\xBD");
}

TEST(Bstr, NullPointerGivesNullText) {
  EXPECT_TRUE(BSTR(static_cast<const char16_t*>(nullptr)).IsNull());
  const BSTR text(u"abc");
  EXPECT_FALSE(text.IsNull());
  EXPECT_EQ(text.Length(), 3u);
  EXPECT_FALSE(BSTR(u"").IsNull());
  EXPECT_EQ(BSTR(), BSTR(u""));  // null and empty compare equal
}

TEST(Bstr, AssignReplacesTheWholeTextAndMakesItNonNull) {
  BSTR text;
  const unsigned char latin[] = {'A', 0xE9, 'z'};
  text.Assign(std::begin(latin), std::end(latin));  // one byte per character, widened
  EXPECT_FALSE(text.IsNull());
  EXPECT_EQ(text.str(), (std::u16string{u'A', 0xE9, u'z'}));
  text.Assign(std::u16string_view(u"a longer text than before"));
  EXPECT_EQ(text.str(), u"a longer text than before");
  text.Assign(std::begin(latin), std::begin(latin) + 1);  // shorter: nothing of the longer stays
  EXPECT_EQ(text.str(), u"A");
  // A default view has a null data pointer, yet assigning it must leave an empty text and not a
  // null one.
  text.Assign(std::u16string_view());
  EXPECT_FALSE(text.IsNull());
  EXPECT_TRUE(text.Empty());
}

TEST(BstrT, ConvertsBetweenNarrowAndWide) {
  const _bstr_t fromNarrow("Gr\xC3\xBC\xC3\x9F" "e");  // Grüße
  // Counts UTF-16 units, not bytes: the UTF-8 text is seven bytes long.
  EXPECT_EQ(fromNarrow.length(), 5u);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(fromNarrow)), u"Gr\u00FC\u00DFe");
  EXPECT_STREQ(static_cast<const char*>(_bstr_t(u"\u20AC1")), "\xE2\x82\xAC" "1");
  EXPECT_EQ(_bstr_t(std::string("abc")), _bstr_t(u"abc"));
  EXPECT_EQ(_bstr_t(std::u16string(u"abc")).GetBSTR(), BSTR(u"abc"));
}

// Both read conversions must give a usable empty string for null, so callers can pass the result
// on without a check. Only operator! and IsNull still show the difference.
TEST(BstrT, NullStaysNullButReadsAsEmptyText) {
  const _bstr_t null(static_cast<const char*>(nullptr));
  EXPECT_TRUE(!null);
  EXPECT_TRUE(null.GetBSTR().IsNull());
  EXPECT_STREQ(static_cast<const char*>(null), "");
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(null)), u"");
  EXPECT_FALSE(!_bstr_t(""));
  EXPECT_TRUE(BSTR(_bstr_t()).IsNull());
}

TEST(BstrT, NarrowCopyFollowsChanges) {
  _bstr_t text("ab");
  // This pointer is read before the first change and not after it; the narrow text is fetched anew
  // following each change.
  const char* before = text;
  EXPECT_STREQ(before, "ab");
  text += _bstr_t(u"c\u00E9");
  EXPECT_STREQ(static_cast<const char*>(text), "abc\xC3\xA9");
  text = _bstr_t("x");
  EXPECT_STREQ(static_cast<const char*>(text), "x");
  *text.GetAddress() = BSTR(u"filled");
  // The new text was stored through the raw address, past the operators of _bstr_t, so a narrow
  // copy kept from the earlier read must not be returned here.
  EXPECT_STREQ(static_cast<const char*>(text), "filled");
}

TEST(BstrT, ConcatenatesAndCompares) {
  const _bstr_t a("abc");
  EXPECT_EQ(a + "def", _bstr_t("abcdef"));
  EXPECT_EQ("x" + a, _bstr_t("xabc"));
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE(a == u"abc");
  EXPECT_TRUE(a != "abd");
  EXPECT_TRUE(a == BSTR(u"abc"));
  EXPECT_LT(a, _bstr_t("abd"));
  EXPECT_GT(a, _bstr_t("ab"));
  EXPECT_EQ(_bstr_t(), _bstr_t(""));
}

}  // namespace

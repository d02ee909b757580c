/*
 * Checks how VARIANT values convert between types and how they own, copy and move their contents.
 * The conversion tests are mostly tables of Coercion rows: a source, a target type, the expected
 * status and, on success, the expected value. Check runs each row through VariantChangeType into a
 * target that already holds text, so it can also verify that a failure leaves the target
 * unchanged. SameValue compares results by their tag and Describe renders them for failure
 * messages. The remaining tests work on VARIANT directly, covering in-place conversion,
 * constructors, typed defaults, copying, clearing and moving.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/variant.h"

namespace {

std::string Describe(const VARIANT& v) {
  std::string s = "vt " + std::to_string(v.vt) + " ";
  switch (v.vt) {
    case VT_BSTR: return s + '"' + Utf16ToUtf8(v.bstrVal.str()) + '"';
    case VT_R4: return s + std::to_string(v.fltVal);
    case VT_R8:
    case VT_DATE: {
      char buf[40];
      // 17 significant digits tell any two different doubles apart, whereas std::to_string stops
      // at six decimals. Dates are read through dblVal too, which relies on it sharing storage
      // with date.
      std::snprintf(buf, sizeof buf, "%.17g", v.dblVal);
      return s + buf;
    }
    // This prints the 64-bit member whatever the tag is, so a narrow negative number need not
    // appear as itself, and an array's elements are not shown.
    default: return s + std::to_string(v.llVal);
  }
}

// Values are equal only if their tags match, and then only the member the tag selects is compared.
// VT_I4 5 and VT_I2 5 therefore differ, which lets a table row check the result type as well.
bool SameValue(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR: return a.bstrVal.str() == b.bstrVal.str();
    case VT_I1: return a.cVal == b.cVal;
    case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: return a.iVal == b.iVal;
    case VT_UI2: return a.uiVal == b.uiVal;
    case VT_BOOL: return a.boolVal == b.boolVal;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: return a.dblVal == b.dblVal;
    // Times are fractions of a day and often inexact in binary. The tolerance of 1e-9 day is about
    // 86 microseconds.
    case VT_DATE: return std::fabs(a.date - b.date) < 1e-9;
    // Arrays would land here too and not be compared by content, so array results need their own
    // checks outside the tables.
    default: return a.lVal == b.lVal;  // VT_I4, VT_UI4, VT_INT, VT_UINT, VT_ERROR
  }
}

// Builds a value for tags that no constructor used here produces, such as VT_INT and VT_UINT. It
// writes the 64-bit member, so a reader of a narrower member sees the low bits on a little-endian
// machine.
VARIANT Of(VARTYPE vt, LONGLONG bits) {
  VARIANT v = VARIANT::Typed(vt);
  v.llVal = bits;
  return v;
}
VARIANT I1(int v) {
  VARIANT r = VARIANT::Typed(VT_I1);
  r.cVal = static_cast<std::int8_t>(v);
  return r;
}
VARIANT UI2(int v) {
  VARIANT r = VARIANT::Typed(VT_UI2);
  r.uiVal = static_cast<USHORT>(v);
  return r;
}
VARIANT UI4(ULONG v) {
  VARIANT r = VARIANT::Typed(VT_UI4);
  r.ulVal = v;
  return r;
}
VARIANT R4(float v) {
  VARIANT r = VARIANT::Typed(VT_R4);
  r.fltVal = v;
  return r;
}
// The constructor picks the tag from the C++ argument type, so the cast is what makes this VT_I2;
// a plain int would give VT_I4.
VARIANT I2(int v) { return VARIANT(static_cast<SHORT>(v)); }
VARIANT UI1(int v) { return VARIANT(static_cast<BYTE>(v)); }
VARIANT Date(DATE d) { return VARIANT::FromDate(d); }
VARIANT Text(const char16_t* s) { return VARIANT(s); }

constexpr DATE k2003_05_12_1430 = 37753.0 + 14.5 / 24;
constexpr HRESULT OK = S_OK;
constexpr HRESULT OVERFLOW_ = DISP_E_OVERFLOW;
constexpr HRESULT MISMATCH = DISP_E_TYPEMISMATCH;

// One table row. Rows that expect an error give {} for want, which is an empty variant, and flags
// comes last so that rows without special flags can omit it.
struct Coercion {
  VARIANT from;
  VARTYPE to;
  HRESULT hr;
  VARIANT want;  // only read when hr is S_OK
  USHORT flags = 0;
};

void Check(const Coercion& c) {
  // The text is a marker: if a failed conversion clears or overwrites the target, the last check
  // sees it.
  VARIANT out(u"untouched");
  const HRESULT hr = VariantChangeType(&out, &c.from, c.flags, c.to);
  EXPECT_EQ(hr, c.hr) << Describe(c.from) << " -> " << c.to;
  // Values are compared only when success was both expected and reported, so a wrong status is not
  // followed by a meaningless value mismatch.
  if (hr == S_OK && c.hr == S_OK) {
    EXPECT_TRUE(SameValue(out, c.want)) << Describe(c.from) << " -> " << c.to << " gave " << Describe(out)
                                        << ", want " << Describe(c.want);
  }
  if (FAILED(hr)) {
    EXPECT_EQ(out.bstrVal.str(), u"untouched") << "a failed conversion changed its target";
  }
}

TEST(VariantChangeType, Integers) {
  // Rows sit on both sides of each limit: 32767 fits VT_I2 and 32768 overflows. Out-of-range
  // values are refused, not wrapped, so -1 does not become 255 in VT_UI1. 4294967295 converts to a
  // double exactly, being below 2^53. As a date, 3000000 lies past the last day, 2958465.
  const Coercion cases[] = {
      {VARIANT(32767), VT_I2, OK, I2(32767)},
      {VARIANT(32768), VT_I2, OVERFLOW_, {}},
      {VARIANT(-32769), VT_I2, OVERFLOW_, {}},
      {VARIANT(255), VT_UI1, OK, UI1(255)},
      {VARIANT(256), VT_UI1, OVERFLOW_, {}},
      {VARIANT(-1), VT_UI1, OVERFLOW_, {}},
      {VARIANT(-1), VT_UI4, OVERFLOW_, {}},
      {VARIANT(128), VT_I1, OVERFLOW_, {}},
      {VARIANT(-128), VT_I1, OK, I1(-128)},
      {VARIANT(65535), VT_UI2, OK, UI2(65535)},
      {I2(-5), VT_I4, OK, VARIANT(-5)},
      {UI1(200), VT_I2, OK, I2(200)},
      {UI4(4294967295u), VT_I4, OVERFLOW_, {}},
      {UI4(4294967295u), VT_R8, OK, VARIANT(4294967295.0)},
      {VARIANT(7), VT_INT, OK, Of(VT_INT, 7)},
      {VARIANT(7), VT_UINT, OK, Of(VT_UINT, 7)},
      {VARIANT(-7), VT_R8, OK, VARIANT(-7.0)},
      {VARIANT(-7), VT_R4, OK, R4(-7.0f)},
      {VARIANT(0), VT_BOOL, OK, VARIANT(false)},
      {VARIANT(2), VT_BOOL, OK, VARIANT(true)},
      {VARIANT(-123), VT_BSTR, OK, Text(u"-123")},
      {UI1(255), VT_BSTR, OK, Text(u"255")},
      {UI4(4294967295u), VT_BSTR, OK, Text(u"4294967295")},
      {VARIANT(37753), VT_DATE, OK, Date(37753.0)},
      {VARIANT(3000000), VT_DATE, OVERFLOW_, {}},
      {VARIANT(-657435), VT_DATE, OVERFLOW_, {}},
  };
  for (const Coercion& c : cases) Check(c);
}

TEST(VariantChangeType, DoublesRoundHalfToEven) {
  // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range applies to the
  // rounded value: 2147483647.5 rounds up to 2147483648 and overflows, while -2147483648.5 rounds
  // to -2147483648 and fits. Likewise -0.5 becomes 0 and is valid for VT_UI1. Booleans skip
  // rounding, so 0.1 is true, and NaN counts as overflow.
  const Coercion cases[] = {
      {VARIANT(2.5), VT_I4, OK, VARIANT(2)},
      {VARIANT(3.5), VT_I4, OK, VARIANT(4)},
      {VARIANT(-2.5), VT_I4, OK, VARIANT(-2)},
      {VARIANT(-3.5), VT_I4, OK, VARIANT(-4)},
      {VARIANT(2.4999), VT_I4, OK, VARIANT(2)},
      {VARIANT(2.5001), VT_I4, OK, VARIANT(3)},
      {VARIANT(-0.4), VT_I4, OK, VARIANT(0)},
      {VARIANT(2147483647.4), VT_I4, OK, VARIANT(2147483647)},
      {VARIANT(2147483647.5), VT_I4, OVERFLOW_, {}},
      {VARIANT(-2147483648.5), VT_I4, OK, VARIANT(INT32_MIN)},
      {VARIANT(-2147483649.0), VT_I4, OVERFLOW_, {}},
      {VARIANT(32767.5), VT_I2, OVERFLOW_, {}},
      {VARIANT(254.5), VT_UI1, OK, UI1(254)},
      {VARIANT(255.5), VT_UI1, OVERFLOW_, {}},
      {VARIANT(-0.5), VT_UI1, OK, UI1(0)},
      {VARIANT(std::nan("")), VT_I4, OVERFLOW_, {}},
      {VARIANT(1e300), VT_R4, OVERFLOW_, {}},
      {VARIANT(0.0), VT_BOOL, OK, VARIANT(false)},
      {VARIANT(0.1), VT_BOOL, OK, VARIANT(true)},
      {VARIANT(-3.0), VT_BOOL, OK, VARIANT(true)},
      {R4(1.5f), VT_I2, OK, I2(2)},
  };
  for (const Coercion& c : cases) Check(c);
}

TEST(VariantChangeType, DoublesToText) {
  // Doubles are written with at most 15 significant digits, which turns 0.1 + 0.2, really
  // 0.30000000000000004, into 0.3. 123456789012345 has 15 digits and stays plain; 1e15 needs 16
  // and switches to exponent form with at least two exponent digits. Negative zero loses its sign.
  // A float needs fewer digits: 0.1f widened to double would show as 0.100000001490116.
  const Coercion cases[] = {
      {VARIANT(100.5), VT_BSTR, OK, Text(u"100.5")},
      {VARIANT(1e20), VT_BSTR, OK, Text(u"1E+20")},
      {VARIANT(-0.001), VT_BSTR, OK, Text(u"-0.001")},
      {VARIANT(0.1 + 0.2), VT_BSTR, OK, Text(u"0.3")},
      {VARIANT(1.0 / 3), VT_BSTR, OK, Text(u"0.333333333333333")},
      {VARIANT(123456789012345.0), VT_BSTR, OK, Text(u"123456789012345")},
      {VARIANT(1e15), VT_BSTR, OK, Text(u"1E+15")},
      {VARIANT(123456789012345678.0), VT_BSTR, OK, Text(u"1.23456789012346E+17")},
      {VARIANT(0.00001), VT_BSTR, OK, Text(u"1E-05")},
      {VARIANT(-0.0), VT_BSTR, OK, Text(u"0")},
      {VARIANT(42.0), VT_BSTR, OK, Text(u"42")},
      {R4(0.1f), VT_BSTR, OK, Text(u"0.1")},
  };
  for (const Coercion& c : cases) Check(c);
}

TEST(VariantChangeType, TextToNumbers) {
  // Malformed text is a type mismatch, while well-formed text with too large a value is an
  // overflow. Spaces around the number are ignored but not inside it, and a comma is accepted
  // between digits but not in front. Integers round half to even here too, so "2.5" gives 2. Too
  // small a magnitude is no error: "1e-400" becomes 0, but "1e400" overflows. Empty and null
  // strings do not count as zero.
  const Coercion cases[] = {
      {Text(u" 42 "), VT_I4, OK, VARIANT(42)},
      {Text(u"-7"), VT_I4, OK, VARIANT(-7)},
      {Text(u"+7"), VT_I4, OK, VARIANT(7)},
      {Text(u"1,234,567"), VT_I4, OK, VARIANT(1234567)},
      {Text(u"2.5"), VT_I4, OK, VARIANT(2)},
      {Text(u"3.5"), VT_I4, OK, VARIANT(4)},
      {Text(u"1e3"), VT_I4, OK, VARIANT(1000)},
      {Text(u"1.5E+2"), VT_I2, OK, I2(150)},
      {Text(u"2147483648"), VT_I4, OVERFLOW_, {}},
      {Text(u"-2147483649"), VT_I4, OVERFLOW_, {}},
      {Text(u"300"), VT_UI1, OVERFLOW_, {}},
      {Text(u"100.5"), VT_R8, OK, VARIANT(100.5)},
      {Text(u"-0.001"), VT_R8, OK, VARIANT(-0.001)},
      {Text(u".5"), VT_R8, OK, VARIANT(0.5)},
      {Text(u"5."), VT_R8, OK, VARIANT(5.0)},
      {Text(u"1E+20"), VT_R8, OK, VARIANT(1e20)},
      {Text(u"0.000"), VT_R8, OK, VARIANT(0.0)},
      {Text(u"1e400"), VT_R8, OVERFLOW_, {}},
      {Text(u"1e-400"), VT_R8, OK, VARIANT(0.0)},
      {Text(u"0.00000001e-400"), VT_R8, OK, VARIANT(0.0)},
      {Text(u"1.5"), VT_R4, OK, R4(1.5f)},
      {Text(u"12a"), VT_I4, MISMATCH, {}},
      {Text(u""), VT_I4, MISMATCH, {}},
      {VARIANT(BSTR()), VT_I4, MISMATCH, {}},
      {Text(u"   "), VT_R8, MISMATCH, {}},
      {Text(u"abc"), VT_R8, MISMATCH, {}},
      {Text(u"1 2"), VT_I4, MISMATCH, {}},
      {Text(u"."), VT_R8, MISMATCH, {}},
      {Text(u"-"), VT_I4, MISMATCH, {}},
      {Text(u"e5"), VT_R8, MISMATCH, {}},
      {Text(u"1e"), VT_R8, MISMATCH, {}},
      {Text(u",5"), VT_I4, MISMATCH, {}},
      {Text(u"1.2.3"), VT_R8, MISMATCH, {}},
      {Text(u"--1"), VT_I4, MISMATCH, {}},
      {Text(u"37753.5"), VT_R8, OK, VARIANT(37753.5)},
  };
  for (const Coercion& c : cases) Check(c);
}

TEST(VariantChangeType, Booleans) {
  // True converts as -1, and for unsigned targets its bits are kept: 255 in VT_UI1 and 0xFFFFFFFF
  // in VT_UI4, where an integer -1 would overflow. As text it is "-1" unless a flag asks for the
  // word. In the other direction the words match whole and in any letter case, with outer spaces
  // ignored, and numeric text is true when it is not zero.
  const Coercion cases[] = {
      {VARIANT(true), VT_I4, OK, VARIANT(-1)},
      {VARIANT(false), VT_I4, OK, VARIANT(0)},
      {VARIANT(true), VT_I2, OK, I2(-1)},
      {VARIANT(true), VT_R8, OK, VARIANT(-1.0)},
      {VARIANT(true), VT_UI1, OK, UI1(255)},
      {VARIANT(true), VT_UI4, OK, UI4(0xFFFFFFFFu)},
      {VARIANT(true), VT_DATE, OK, Date(-1.0)},
      {VARIANT(true), VT_BSTR, OK, Text(u"-1")},
      {VARIANT(false), VT_BSTR, OK, Text(u"0")},
      {VARIANT(true), VT_BSTR, OK, Text(u"True"), VARIANT_ALPHABOOL},
      {VARIANT(false), VT_BSTR, OK, Text(u"False"), VARIANT_ALPHABOOL},
      {VARIANT(true), VT_BSTR, OK, Text(u"True"), VARIANT_LOCALBOOL},
      {VARIANT(true), VT_BSTR, OK, Text(u"-1"), VARIANT_NOUSEROVERRIDE},
      {Text(u"True"), VT_BOOL, OK, VARIANT(true)},
      {Text(u"fALSE"), VT_BOOL, OK, VARIANT(false)},
      {Text(u" true "), VT_BOOL, OK, VARIANT(true)},
      {Text(u"1"), VT_BOOL, OK, VARIANT(true)},
      {Text(u"-2.5"), VT_BOOL, OK, VARIANT(true)},
      {Text(u"0"), VT_BOOL, OK, VARIANT(false)},
      {Text(u"yes"), VT_BOOL, MISMATCH, {}},
      {Text(u""), VT_BOOL, MISMATCH, {}},
      {Text(u"truest"), VT_BOOL, MISMATCH, {}},
      {Date(0.5), VT_BOOL, OK, VARIANT(true)},
  };
  for (const Coercion& c : cases) Check(c);
}

TEST(VariantChangeType, Dates) {
  // Text leaves out the time for whole days and the date for day 0, so 0.75 is only "6:00:00 PM".
  // Valid days run from -657434 to 2958465, and a fraction on either end day still belongs to it:
  // for negative dates the fraction is a time added to the day, so -657434.5 is noon on the first
  // day. Outside that range, a number fails with overflow when turned into a date, but a value
  // already tagged as a date fails with E_INVALIDARG when turned into text.
  const Coercion cases[] = {
      {Date(k2003_05_12_1430), VT_BSTR, OK, Text(u"5/12/2003 2:30:00 PM")},
      {Date(37753.0), VT_BSTR, OK, Text(u"5/12/2003")},
      {Date(0.75), VT_BSTR, OK, Text(u"6:00:00 PM")},
      {Date(0.0), VT_BSTR, OK, Text(u"12:00:00 AM")},
      {Date(3e6), VT_BSTR, E_INVALIDARG, {}},
      {Text(u"5/12/2003 2:30 PM"), VT_DATE, OK, Date(k2003_05_12_1430)},
      {Text(u"2003-05-12 14:30"), VT_DATE, OK, Date(k2003_05_12_1430)},
      {Text(u"2003-02-30"), VT_DATE, MISMATCH, {}},
      {Text(u"someday"), VT_DATE, MISMATCH, {}},
      {Date(37753.5), VT_R8, OK, VARIANT(37753.5)},
      {Date(37753.5), VT_I4, OK, VARIANT(37754)},  // half to even
      {Date(37754.5), VT_I4, OK, VARIANT(37754)},
      {Date(-1.25), VT_R8, OK, VARIANT(-1.25)},
      {VARIANT(37753.25), VT_DATE, OK, Date(37753.25)},
      {VARIANT(-657434.5), VT_DATE, OK, Date(-657434.5)},
      {VARIANT(2958465.99), VT_DATE, OK, Date(2958465.99)},
      {VARIANT(2958466.0), VT_DATE, OVERFLOW_, {}},
      {VARIANT(-657435.0), VT_DATE, OVERFLOW_, {}},
      {VARIANT(std::nan("")), VT_DATE, OVERFLOW_, {}},
  };
  for (const Coercion& c : cases) Check(c);
}

TEST(VariantChangeType, EmptyNullAndError) {
  // An empty value converts to the zero of the target type, or to an empty string, whereas a null
  // one is a mismatch for numbers and text. Error codes trade places with VT_I4 in both
  // directions, but not with text, doubles or booleans.
  const Coercion cases[] = {
      {VARIANT(), VT_I4, OK, VARIANT(0)},
      {VARIANT(), VT_R8, OK, VARIANT(0.0)},
      {VARIANT(), VT_BSTR, OK, Text(u"")},
      {VARIANT(), VT_BOOL, OK, VARIANT(false)},
      {VARIANT(), VT_DATE, OK, Date(0.0)},
      {VARIANT(), VT_NULL, OK, VARIANT::Typed(VT_NULL)},
      {Text(u"x"), VT_EMPTY, OK, VARIANT()},
      {VARIANT::Typed(VT_NULL), VT_I4, MISMATCH, {}},
      {VARIANT::Typed(VT_NULL), VT_BSTR, MISMATCH, {}},
      {VARIANT(5), VT_NULL, MISMATCH, {}},
      {VARIANT::FromError(DISP_E_TYPEMISMATCH), VT_I4, OK, VARIANT(DISP_E_TYPEMISMATCH)},
      {VARIANT(17), VT_ERROR, OK, VARIANT::FromError(17)},
      {VARIANT::FromError(17), VT_BSTR, MISMATCH, {}},
      {VARIANT::FromError(17), VT_R8, MISMATCH, {}},
      {VARIANT::FromError(17), VT_BOOL, MISMATCH, {}},
      {VARIANT(1.0), VT_ERROR, MISMATCH, {}},
      {Text(u"17"), VT_ERROR, MISMATCH, {}},
  };
  for (const Coercion& c : cases) Check(c);
}

TEST(VariantChangeType, ArraysAndUnsupportedTypes) {
  const VARIANT bytes(SafeArrayCreateVector(VT_UI1, 0, 2));
  // This value carries an array tag but no array, so the conversion has to cope with a null
  // parray.
  const VARIANT noArray = VARIANT::Typed(VT_ARRAY | VT_UI1);
  // Two kinds of refusal are told apart. Arrays against scalars, or against another element type,
  // are mismatches between supported types. Types that cannot be converted at all give
  // DISP_E_BADVARTYPE, whether they appear as source or as target.
  const Coercion cases[] = {
      {bytes, VT_I4, MISMATCH, {}},
      {bytes, VT_BSTR, MISMATCH, {}},
      {bytes, VT_ARRAY | VT_I2, MISMATCH, {}},
      {noArray, VT_I4, MISMATCH, {}},
      {VARIANT(3), VT_ARRAY | VT_I4, MISMATCH, {}},
      {VARIANT::Typed(VT_CY), VT_I4, DISP_E_BADVARTYPE, {}},
      {VARIANT::Typed(VT_DISPATCH), VT_I4, DISP_E_BADVARTYPE, {}},
      {VARIANT(3), VT_UNKNOWN, DISP_E_BADVARTYPE, {}},
      {VARIANT(3), VT_VARIANT, DISP_E_BADVARTYPE, {}},
      {VARIANT(3), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, {}},
      {VARIANT::Typed(VT_BYREF | VT_I4), VT_I4, DISP_E_BADVARTYPE, {}},
      {VARIANT(3), 99, DISP_E_BADVARTYPE, {}},
  };
  for (const Coercion& c : cases) Check(c);

  VARIANT same;
  // Asking for the type the array already has succeeds and yields a separate array with the same
  // two elements, not a shared one.
  ASSERT_EQ(VariantChangeType(&same, &bytes, 0, VT_ARRAY | VT_UI1), S_OK);
  ASSERT_TRUE(same.parray);
  EXPECT_NE(same.parray.get(), bytes.parray.get());
  EXPECT_EQ(same.parray->Count(), 2u);
  EXPECT_EQ(VariantChangeType(nullptr, &bytes, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantChangeType, InPlaceConversion) {
  VARIANT v(42);
  // Source and target are the same object, so the result must be complete before the old content
  // is released; clearing the target first would destroy the 42 being read.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(v.bstrVal.str(), u"42");
  ASSERT_EQ(VariantChangeTypeEx(&v, &v, 0x0407, 0, VT_R8), S_OK);  // any locale reads as U.S. English
  EXPECT_EQ(v.dblVal, 42.0);

  VARIANT text(u"1.5 kg");
  // The failure rule holds in place as well. The trailing unit makes the text invalid as a number,
  // and the original string must survive.
  EXPECT_EQ(VariantChangeType(&text, &text, 0, VT_R8), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(text.bstrVal.str(), u"1.5 kg");
}

TEST(Variant, ConstructorsSetTheTag) {
  EXPECT_EQ(VARIANT().vt, VT_EMPTY);
  EXPECT_TRUE(VARIANT(3).vt == VT_I4 && VARIANT(3).lVal == 3);
  EXPECT_TRUE(VARIANT(SHORT{-2}).vt == VT_I2 && VARIANT(SHORT{-2}).iVal == -2);
  EXPECT_TRUE(VARIANT(BYTE{200}).vt == VT_UI1 && VARIANT(BYTE{200}).bVal == 200);
  EXPECT_TRUE(VARIANT(2.5).vt == VT_R8 && VARIANT(2.5).dblVal == 2.5);
  EXPECT_TRUE(VARIANT(true).vt == VT_BOOL && VARIANT(true).boolVal == VARIANT_TRUE);
  EXPECT_TRUE(VARIANT(false).boolVal == VARIANT_FALSE);
  // The literal is split because a hex escape takes every hex digit that follows, so the final e
  // would become part of \x9F. The bytes are UTF-8, and each two-byte sequence becomes one UTF-16
  // unit.
  EXPECT_EQ(VARIANT("Gr\xC3\xBC\xC3\x9F" "e").bstrVal.str(), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(VARIANT(_bstr_t("ab")).bstrVal.str(), u"ab");
  // A null string still counts as a string and keeps the VT_BSTR tag, while a null array pointer
  // further down gives VT_EMPTY.
  EXPECT_TRUE(VARIANT(BSTR()).bstrVal.IsNull());
  EXPECT_EQ(VARIANT(BSTR()).vt, VT_BSTR);
  const VARIANT date = VARIANT::FromDate(37753.5);
  EXPECT_TRUE(date.vt == VT_DATE && date.date == 37753.5);
  EXPECT_EQ(VARIANT(std::unique_ptr<SAFEARRAY>()).vt, VT_EMPTY);
  // The tag combines VT_ARRAY with the element type taken from the array itself.
  EXPECT_EQ(VARIANT(SafeArrayCreateVector(VT_I2, 0, 1)).vt, VT_ARRAY | VT_I2);
}

TEST(Variant, TypedValueHasZeroedData) {
  EXPECT_EQ(VARIANT::Typed(VT_I4).lVal, 0);
  EXPECT_EQ(VARIANT::Typed(VT_R8).dblVal, 0.0);
  EXPECT_EQ(VARIANT::Typed(VT_DATE).date, 0.0);
  EXPECT_EQ(VARIANT::Typed(VT_BOOL).boolVal, VARIANT_FALSE);
  EXPECT_TRUE(VARIANT::Typed(VT_BSTR).bstrVal.IsNull());
  // Typed sets only the tag for an array type and creates no array. Copying such a value must keep
  // the tag and not follow the null pointer.
  const VARIANT array = VARIANT::Typed(VT_ARRAY | VT_UI1);
  EXPECT_EQ(array.vt, VT_ARRAY | VT_UI1);
  EXPECT_FALSE(array.parray);
  const VARIANT copy(array);
  EXPECT_EQ(copy.vt, VT_ARRAY | VT_UI1);
  EXPECT_FALSE(copy.parray);
  // A new date value reads as day 0, 1899-12-30 00:00.
  VARIANT asText;
  const VARIANT newDate = VARIANT::Typed(VT_DATE);
  ASSERT_EQ(VariantChangeType(&asText, &newDate, 0, VT_BSTR), S_OK);
  EXPECT_EQ(asText.bstrVal.str(), u"12:00:00 AM");
}

TEST(Variant, CopiesAreDeepAndIndependent) {
  VARIANT text(u"original");
  VARIANT copy(text);
  text.bstrVal = BSTR(u"changed");
  EXPECT_EQ(copy.bstrVal.str(), u"original");

  auto psa = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG i = 0;
  const BSTR name(u"Ann");
  SafeArrayPutElement(psa.get(), &i, &name);
  VARIANT array(std::move(psa));
  VARIANT arrayCopy;
  ASSERT_EQ(VariantCopy(&arrayCopy, &array), S_OK);
  ASSERT_TRUE(arrayCopy.parray);
  EXPECT_NE(arrayCopy.parray.get(), array.parray.get());
  // Clearing the source releases its array and strings, so the read below works only if the copy
  // has its own.
  ASSERT_EQ(VariantClear(&array), S_OK);
  BSTR got;
  ASSERT_EQ(SafeArrayGetElement(arrayCopy.parray.get(), &i, &got), S_OK);
  EXPECT_EQ(got.str(), u"Ann");

  VARIANT assigned(5);
  assigned = arrayCopy;
  EXPECT_EQ(assigned.vt, VT_ARRAY | VT_BSTR);
  EXPECT_NE(assigned.parray.get(), arrayCopy.parray.get());
  const VARIANT& self = assigned;  // as through an alias in real code
  assigned = self;  // self-assignment keeps the value
  EXPECT_TRUE(assigned.parray);
  // Copying a value onto itself must not clear the target first, since that would destroy the
  // source.
  EXPECT_EQ(VariantCopy(&assigned, &assigned), S_OK);
  EXPECT_TRUE(assigned.parray);

  // Only the member the tag names is carried over.
  VARIANT stale(u"text");
  // Changing the tag by hand leaves the old text in bstrVal, so the value now holds a string that
  // its tag does not mention.
  stale.vt = VT_I4;
  stale.lVal = 9;
  const VARIANT clean(stale);
  EXPECT_EQ(clean.lVal, 9);
  EXPECT_TRUE(clean.bstrVal.IsNull());
}

TEST(Variant, ClearMoveAndInit) {
  VARIANT v(u"text");
  ASSERT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  // Clearing resets the data as well as the tag, so no old number or string can be read
  // afterwards.
  EXPECT_EQ(v.llVal, 0);
  EXPECT_TRUE(v.bstrVal.IsNull());

  VARIANT array(SafeArrayCreateVector(VT_I4, 0, 3));
  // Keeping the address shows that the move below hands over the same array and makes no copy.
  SAFEARRAY* raw = array.parray.get();
  VARIANT moved(std::move(array));
  EXPECT_EQ(moved.parray.get(), raw);
  EXPECT_EQ(array.vt, VT_EMPTY);  // NOLINT(bugprone-use-after-move): moved-from is defined as empty
  EXPECT_FALSE(array.parray);
  VARIANT target(1.5);
  // Move assignment replaces a value of another type, including its tag, and leaves the source
  // empty.
  target = std::move(moved);
  EXPECT_EQ(target.vt, VT_ARRAY | VT_I4);
  EXPECT_EQ(moved.vt, VT_EMPTY);  // NOLINT(bugprone-use-after-move)

  // The target still owns the moved array here; afterwards it must be empty with no array
  // attached.
  VariantInit(&target);
  EXPECT_EQ(target.vt, VT_EMPTY);
  EXPECT_FALSE(target.parray);
  // Null pointers are reported through the status code, so callers have to check it.
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(nullptr, &target), E_INVALIDARG);
}

}  // namespace

/*
 * Implements the lifetime of the tagged value and its conversion from one type to another. A
 * conversion runs from VariantChangeType to VariantChangeTypeEx and then Coerce, which settles the
 * cases that need no arithmetic. The rest meet in a double: NumericValue or ParseNumber produces
 * it and FromNumber narrows it to the target, while text targets branch off into ToText. A double
 * holds each integer type handled here exactly, since none is wider than 32 bits. Failures travel
 * back as HRESULTs, and the result reaches the caller's variable only after the whole conversion
 * has succeeded.
 */
#include "platform/variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/text.h"

namespace {

bool IsScalarType(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_BOOL:
    case VT_ERROR: return true;
    default: return false;
  }
}

bool IsSupported(VARTYPE vt) {
  // Only the array bit is removed, so a type that also carries VT_BYREF still has that bit in
  // `element` and is refused. Arrays of VT_VARIANT pass although a lone VT_VARIANT does not.
  if (vt & VT_ARRAY) {
    const VARTYPE element = vt & static_cast<VARTYPE>(~VT_ARRAY);
    return element == VT_VARIANT || (IsScalarType(element) && element != VT_EMPTY && element != VT_NULL);
  }
  return IsScalarType(vt);
}

std::u16string_view Trim(std::u16string_view text) { return tsl::text::Trim(text, tsl::text::IsValueBlank); }

// `word` must consist of lowercase ASCII letters, because only `text` is folded, by setting bit
// 0x20 ('T' 0x54 becomes 't' 0x74). The test against 0x7F comes before the narrowing cast; without
// it U+0154 would lose its high byte and match 't'.
bool EqualsNoCase(std::u16string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] > 0x7F || (static_cast<char>(text[i]) | 0x20) != word[i]) return false;
  return true;
}

// A number in U.S. notation: [sign] digits with ',' separators [. digits] [e [sign] digits].
HRESULT ParseNumber(std::u16string_view text, double& out) {
  text = Trim(text);
  // The text is rebuilt here in the form std::from_chars accepts: no leading '+', no separators
  // and no redundant leading zeros. "+1,234.50" becomes "1234.50".
  std::string number;
  std::size_t i = 0;
  auto isDigit = [&](std::size_t k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') number.push_back('-');
    ++i;
  }
  int intDigits = 0, fracDigits = 0, leadingZeros = 0;  // leadingZeros: fraction zeros after "0."
  bool significant = false;
  for (; isDigit(i) || (text[i] == u',' && intDigits > 0 && isDigit(i + 1)); ++i) {
    // Group sizes are not checked, so "1,23" reads as 123.
    if (text[i] == u',') continue;
    ++intDigits;
    significant = significant || text[i] != u'0';
    if (significant) number.push_back(static_cast<char>(text[i]));
  }
  // Counts the integer digits kept so far, without the sign: 3 for "-0120", 0 for "0.5". It has to
  // be taken before the '0' below is added, since the range decision further down relies on it.
  const int significantInt = static_cast<int>(number.size()) - (number.starts_with('-') ? 1 : 0);
  if (significantInt == 0) number.push_back('0');
  if (i < text.size() && text[i] == u'.') {
    number.push_back('.');
    for (++i; isDigit(i); ++i) {
      ++fracDigits;
      significant = significant || text[i] != u'0';
      if (!significant) ++leadingZeros;
      number.push_back(static_cast<char>(text[i]));
    }
  }
  // Refuses text without a digit in the mantissa, such as "", "-" or ".", for which the buffer
  // would otherwise read as zero.
  if (intDigits + fracDigits == 0) return DISP_E_TYPEMISMATCH;
  long exponent = 0;
  if (i < text.size() && (text[i] | 0x20) == u'e') {
    number.push_back('e');
    ++i;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) number.push_back(static_cast<char>(text[i++]));
    if (!isDigit(i)) return DISP_E_TYPEMISMATCH;
    for (; isDigit(i); ++i) {
      number.push_back(static_cast<char>(text[i]));
      // All digits go to the buffer, but this copy stops growing once it reaches 100000, so a long
      // run of digits cannot overflow it. It serves only to tell overflow from underflow.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - u'0');
    }
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return DISP_E_TYPEMISMATCH;
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars reports both ends of the range with the same code and leaves `value` alone, so the
  // decimal magnitude decides. "1e400" gives 1 + 400 = 401 and overflows; "0.001e-400" gives -2 -
  // 400 = -402 and becomes 0.
  if (result.ec == std::errc::result_out_of_range) {
    // Too small to represent reads as 0; too large overflows.
    const long magnitude = (significantInt > 0 ? significantInt : -leadingZeros) + exponent;
    if (magnitude > 0) return DISP_E_OVERFLOW;
    value = 0.0;
  } else if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
    return DISP_E_TYPEMISMATCH;
  }
  out = value;
  return S_OK;
}

// Working from the floor makes negative values follow the same rule: 2.5 gives 2, 3.5 gives 4, and
// -2.5 has floor -3, which is odd, so it gives -2. NaN fails both comparisons and comes out as
// NaN, which FromNumber then rejects.
double RoundHalfEven(double d) {
  const double down = std::floor(d);
  const double diff = d - down;
  if (diff > 0.5) return down + 1.0;
  if (diff < 0.5) return down;
  return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

std::u16string FormatDouble(double d, int precision) {
  if (d == 0.0) return u"0";  // no "-0"
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*G", precision, d);
  return Utf8ToUtf16(buf);
}

// The value of a numeric source (integers, floating values, dates, VT_BOOL and VT_EMPTY).
double NumericValue(const VARIANT& v) {
  switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: return v.lVal;
    case VT_UI4: return v.ulVal;
    case VT_INT: return v.intVal;
    case VT_UINT: return v.uintVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_DATE: return v.date;
    case VT_BOOL: return v.boolVal ? -1.0 : 0.0;
    default: return 0.0;  // VT_EMPTY
  }
}

// `out` is retyped before the checks, so a failed call leaves it changed; callers must pass a
// scratch value. `srcVt` matters only for a VT_BOOL source.
HRESULT FromNumber(double d, VARTYPE srcVt, VARTYPE vt, VARIANT& out) {
  out = VARIANT::Typed(vt);
  if (vt == VT_R8) {
    out.dblVal = d;
    return S_OK;
  }
  if (vt == VT_R4) {
    // Only finite values can overflow here; infinities and NaN pass through to the float.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
    out.fltVal = static_cast<float>(d);
    return S_OK;
  }
  if (vt == VT_DATE) {
    if (!tsl::platform::IsValidDate(d)) return DISP_E_OVERFLOW;
    out.date = d;
    return S_OK;
  }
  if (vt == VT_BOOL) {
    out.boolVal = d != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  long long lo = 0, hi = 0;
  switch (vt) {
    case VT_I1: lo = INT8_MIN, hi = INT8_MAX; break;
    case VT_UI1: lo = 0, hi = UINT8_MAX; break;
    case VT_I2: lo = INT16_MIN, hi = INT16_MAX; break;
    case VT_UI2: lo = 0, hi = UINT16_MAX; break;
    case VT_I4:
    case VT_INT: lo = INT32_MIN, hi = INT32_MAX; break;
    default: lo = 0, hi = UINT32_MAX; break;  // VT_UI4, VT_UINT
  }
  // With a lower bound of 0, -1 is replaced by the upper bound, so true becomes 255 in VT_UI1;
  // signed targets keep -1.
  if (srcVt == VT_BOOL && d < 0 && lo == 0) d = static_cast<double>(hi);  // true is all bits set
  const double r = RoundHalfEven(d);
  // Rounding comes first, so for VT_UI1 255.4 fits as 255 while 255.5 becomes 256 and overflows.
  // The test must precede the cast, which is undefined for a double outside the integer's range.
  if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi))) return DISP_E_OVERFLOW;  // NaN too
  const auto n = static_cast<long long>(r);
  switch (vt) {
    case VT_I1: out.cVal = static_cast<std::int8_t>(n); break;
    case VT_UI1: out.bVal = static_cast<BYTE>(n); break;
    case VT_I2: out.iVal = static_cast<SHORT>(n); break;
    case VT_UI2: out.uiVal = static_cast<USHORT>(n); break;
    case VT_I4: out.lVal = static_cast<LONG>(n); break;
    case VT_INT: out.intVal = static_cast<INT>(n); break;
    case VT_UI4: out.ulVal = static_cast<ULONG>(n); break;
    default: out.uintVal = static_cast<UINT>(n); break;
  }
  return S_OK;
}

HRESULT ToText(const VARIANT& src, USHORT flags, VARIANT& out) {
  std::u16string text;
  switch (src.vt) {
    case VT_EMPTY: break;
    case VT_BOOL:
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) text = src.boolVal ? u"True" : u"False";
      else text = src.boolVal ? u"-1" : u"0";
      break;
    // Seven digits hide the error of widening a float: 0.1f prints as "0.1", where 15 digits would
    // give "0.100000001490116".
    case VT_R4: text = FormatDouble(src.fltVal, 7); break;
    case VT_R8: text = FormatDouble(src.dblVal, 15); break;
    case VT_DATE: {
      BSTR date;
      if (const HRESULT hr = VarBstrFromDate(src.date, LOCALE_USER_DEFAULT, 0, &date); FAILED(hr)) return hr;
      text = date.str();
      break;
    }
    // Only integer types get here, because Coerce has already dealt with VT_NULL, VT_ERROR,
    // VT_BSTR and arrays.
    default: text = Utf8ToUtf16(std::to_string(static_cast<long long>(NumericValue(src))));
  }
  out = VARIANT(BSTR(std::move(text)));
  return S_OK;
}

// The order of the tests carries the rules: equal types are copied before arrays are refused, and
// the VT_EMPTY target comes before the VT_NULL and VT_ERROR tests so that those sources can still
// be emptied.
HRESULT Coerce(const VARIANT& src, VARTYPE vt, USHORT flags, VARIANT& out) {
  if (!IsSupported(src.vt) || !IsSupported(vt)) return DISP_E_BADVARTYPE;
  if (src.vt == vt) {
    out = src;
    return S_OK;
  }
  if ((src.vt | vt) & VT_ARRAY) return DISP_E_TYPEMISMATCH;
  if (vt == VT_EMPTY) {
    out = VARIANT();
    return S_OK;
  }
  if (src.vt == VT_NULL || vt == VT_NULL) {
    if (src.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out = VARIANT::Typed(VT_NULL);
    return S_OK;
  }
  if (src.vt == VT_ERROR || vt == VT_ERROR) {
    if (src.vt == VT_ERROR && vt == VT_I4) out = VARIANT(static_cast<LONG>(src.scode));
    else if (src.vt == VT_I4 && vt == VT_ERROR) out = VARIANT::FromError(src.lVal);
    else return DISP_E_TYPEMISMATCH;
    return S_OK;
  }
  if (vt == VT_BSTR) return ToText(src, flags, out);
  // For a VT_BSTR source this is just 0.0, and ParseNumber replaces it below.
  double d = NumericValue(src);
  if (src.vt == VT_BSTR) {
    const std::u16string_view text = src.bstrVal.str();
    if (vt == VT_DATE) {
      DATE date = 0.0;
      if (const HRESULT hr = VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &date); FAILED(hr)) return hr;
      out = VARIANT::FromDate(date);
      return S_OK;
    }
    // Other text falls through to the number parser, so "2" is true, "0" is false and "yes" is a
    // type mismatch.
    if (vt == VT_BOOL && (EqualsNoCase(Trim(text), "true") || EqualsNoCase(Trim(text), "false"))) {
      out = VARIANT(EqualsNoCase(Trim(text), "true"));
      return S_OK;
    }
    if (const HRESULT hr = ParseNumber(text, d); FAILED(hr)) return hr;
  }
  return FromNumber(d, src.vt, vt, out);
}

}  // namespace

// `vt` is declared before `parray` and so is initialized first; the element type must be read
// before the array is moved away.
VARIANT::VARIANT(std::unique_ptr<SAFEARRAY> array) noexcept
    : vt(array ? static_cast<VARTYPE>(VT_ARRAY | array->Vartype()) : VT_EMPTY), parray(std::move(array)) {}

VARIANT::VARIANT(const VARIANT& other) : vt(other.vt) {
  // Copying the eight bytes of the widest members carries over whichever scalar the tag names,
  // without a switch on the type.
  std::memcpy(&llVal, &other.llVal, sizeof llVal);
  if (vt == VT_BSTR) bstrVal = other.bstrVal;
  if ((vt & VT_ARRAY) && other.parray) parray = std::make_unique<SAFEARRAY>(*other.parray);
}

VARIANT::VARIANT(VARIANT&& other) noexcept
    : vt(other.vt), bstrVal(std::move(other.bstrVal)), parray(std::move(other.parray)) {
  std::memcpy(&llVal, &other.llVal, sizeof llVal);
  VariantInit(&other);
}

VARIANT& VARIANT::operator=(const VARIANT& other) {
  // The copy is completed in a temporary before anything here changes, so a std::bad_alloc leaves
  // this value as it was.
  if (this != &other) *this = VARIANT(other);
  return *this;
}

VARIANT& VARIANT::operator=(VARIANT&& other) noexcept {
  // Without this test a self-move would end with VariantInit emptying the value.
  if (this != &other) {
    vt = other.vt;
    std::memcpy(&llVal, &other.llVal, sizeof llVal);
    bstrVal = std::move(other.bstrVal);
    parray = std::move(other.parray);
    VariantInit(&other);
  }
  return *this;
}

// `v` must point to a constructed VARIANT, not raw memory, because its string and array members
// are assigned to and release what they held.
void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->llVal = 0;
  v->bstrVal = BSTR();
  v->parray.reset();
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  try {
    *dest = *src;
  } catch (const std::bad_alloc&) {
    // The failed assignment has left the old value in place, so it is cleared here to give callers
    // the promised VT_EMPTY.
    VariantInit(dest);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, USHORT flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  // Coerce writes here while still reading `src`, which lets `dest` and `src` be the same object
  // and keeps `dest` intact on failure. The final move cannot throw.
  VARIANT result;
  try {
    if (const HRESULT hr = Coerce(*src, vt, flags, result); FAILED(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *dest = std::move(result);
  return S_OK;
}

// VARIANT: the tagged value of OLE Automation, as a value type that deep-copies and frees itself.
// The tag `vt` names the member that holds the value: one of the scalar members of the union,
// `bstrVal` for VT_BSTR, or `parray` (an owned SAFEARRAY, possibly none) for VT_ARRAY types. A
// VARIANT whose tag is set with the data left zeroed is a valid value: it reads as 0, 0.0, day 0,
// false, a null string or no array (VARIANT::Typed).
//
// Coercions (VariantChangeType, VariantChangeTypeEx) follow the OLE Automation rules for U.S.
// English, whatever LCID is given:
//   types     VT_EMPTY, VT_NULL, VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT,
//             VT_R4, VT_R8, VT_DATE, VT_BSTR, VT_BOOL, VT_ERROR, and VT_ARRAY of SAFEARRAY element
//             types (an array converts only to its own type). Any other type: DISP_E_BADVARTYPE.
//   integers  from floating values and dates round half to even; out of range: DISP_E_OVERFLOW.
//             VT_BOOL reads as -1 or 0 (into unsigned types as all bits set, as the platform casts).
//   VT_BOOL   from a number: true unless 0; from text: "True"/"False" in any case, or a number.
//   VT_BSTR   integers in decimal; VT_R8 with up to 15 significant digits and VT_R4 with 7
//             ("100.5", "1E+20", "-0.001"); VT_BOOL as "-1"/"0", or "True"/"False" with
//             VARIANT_ALPHABOOL or VARIANT_LOCALBOOL; VT_DATE as VarBstrFromDate; VT_EMPTY as "".
//   from text blanks around the number, a leading sign, ',' thousands separators, '.' and an
//             exponent; anything else is DISP_E_TYPEMISMATCH (so is ""). Into VT_DATE by
//             VarDateFromStr.
//   VT_DATE   <-> numbers as the day number; a number outside the valid dates: DISP_E_OVERFLOW.
//   VT_EMPTY  reads as 0, "", false and day 0; anything converts to VT_EMPTY (emptied).
//   VT_NULL   converts to nothing else; only VT_EMPTY converts to it.
//   VT_ERROR  converts only to and from VT_I4.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bstr.h"
#include "platform/hresult.h"
#include "platform/oledate.h"
#include "platform/safearray.h"

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_CY = 6;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_UINT = 23;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;  // never held by a VARIANT here
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

// Flags of VariantChangeType(Ex). Only the two boolean flags change a result (and alike, under
// U.S. English); the others are accepted and have no effect here.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    LONGLONG llVal = 0;  // zeroes the whole union
    ULONGLONG ullVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    std::int8_t cVal;
    USHORT uiVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
  };
  BSTR bstrVal;                     // VT_BSTR
  std::unique_ptr<SAFEARRAY> parray;  // VT_ARRAY | element type

  VARIANT() noexcept = default;
  VARIANT(LONG v) noexcept : vt(VT_I4) { lVal = v; }
  VARIANT(SHORT v) noexcept : vt(VT_I2) { iVal = v; }
  VARIANT(BYTE v) noexcept : vt(VT_UI1) { bVal = v; }
  VARIANT(double v) noexcept : vt(VT_R8) { dblVal = v; }
  VARIANT(bool v) noexcept : vt(VT_BOOL) { boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
  VARIANT(const BSTR& v) : vt(VT_BSTR), bstrVal(v) {}
  VARIANT(BSTR&& v) noexcept : vt(VT_BSTR), bstrVal(std::move(v)) {}
  VARIANT(const _bstr_t& v) : vt(VT_BSTR), bstrVal(v.GetBSTR()) {}
  VARIANT(const char16_t* v) : vt(VT_BSTR), bstrVal(v) {}
  VARIANT(const char* v) : VARIANT(_bstr_t(v)) {}  // UTF-8
  // VT_ARRAY | the array's element type; no array gives VT_EMPTY.
  VARIANT(std::unique_ptr<SAFEARRAY> array) noexcept;
  // Any other pointer would silently turn into a VT_BOOL.
  template <class T>
  VARIANT(T*) = delete;

  // Only the type tag, the data zeroed.
  static VARIANT Typed(VARTYPE type) noexcept {
    VARIANT v;
    v.vt = type;
    return v;
  }
  static VARIANT FromDate(DATE d) noexcept {
    VARIANT v = Typed(VT_DATE);
    v.date = d;
    return v;
  }
  static VARIANT FromError(SCODE code) noexcept {
    VARIANT v = Typed(VT_ERROR);
    v.scode = code;
    return v;
  }

  // Deep copies of the member the tag names; copying may throw std::bad_alloc (VariantCopy
  // reports it as E_OUTOFMEMORY instead). A moved-from VARIANT is VT_EMPTY.
  VARIANT(const VARIANT& other);
  VARIANT(VARIANT&& other) noexcept;
  VARIANT& operator=(const VARIANT& other);
  VARIANT& operator=(VARIANT&& other) noexcept;
  ~VARIANT() = default;
};

// VT_EMPTY with zeroed data (frees what the value held).
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
// Replaces dest by a deep copy of src; on E_OUTOFMEMORY dest is left VT_EMPTY.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

// dest may be src. On failure dest is unchanged.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);

// SAFEARRAY: a one-dimensional array with a lower bound, as a value type that owns its elements
// (strings and variants included). The platform's functions work on it in owning form: creation
// gives a std::unique_ptr, copies are deep, and nothing has to be destroyed by hand.
//
// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_R4, VT_R8,
// VT_DATE, VT_BOOL, VT_ERROR (stored contiguously, as their scalar types), VT_BSTR (BSTR objects)
// and VT_VARIANT (VARIANT objects). The element count is limited only by memory.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/bstr.h"
#include "platform/hresult.h"

struct VARIANT;

class SAFEARRAY {
 public:
  SAFEARRAY(const SAFEARRAY& other);  // may throw std::bad_alloc; SafeArrayCopy reports it instead
  SAFEARRAY& operator=(const SAFEARRAY&) = delete;
  ~SAFEARRAY();

  VARTYPE Vartype() const noexcept { return vt_; }
  LONG LBound() const noexcept { return lbound_; }
  ULONG Count() const noexcept { return count_; }
  std::size_t ElementSize() const noexcept { return elementSize_; }

 private:
  friend std::unique_ptr<SAFEARRAY> SafeArrayCreateVector(VARTYPE, LONG, ULONG);
  friend HRESULT SafeArrayGetElement(const SAFEARRAY*, const LONG*, void*);
  friend HRESULT SafeArrayPutElement(SAFEARRAY*, const LONG*, const void*);
  friend HRESULT SafeArrayAccessData(SAFEARRAY*, void**);
  friend HRESULT SafeArrayUnaccessData(SAFEARRAY*);

  SAFEARRAY(VARTYPE vt, LONG lbound, ULONG count, std::size_t elementSize);
  void* Data() noexcept;
  // The element's offset from the start, or false when the index lies outside the bounds.
  bool Offset(LONG index, std::size_t& offset) const noexcept;

  VARTYPE vt_;
  LONG lbound_;
  ULONG count_;
  std::size_t elementSize_;
  unsigned locks_ = 0;
  std::vector<std::byte> scalars_;
  std::vector<BSTR> strings_;
  std::vector<VARIANT> variants_;
};

// Zeroed elements (null strings, VT_EMPTY variants); null for an unsupported element type or when
// memory runs out.
std::unique_ptr<SAFEARRAY> SafeArrayCreateVector(VARTYPE vt, LONG lbound, ULONG count);

// Dimension arguments must be 1 (DISP_E_BADINDEX otherwise); null arrays give E_INVALIDARG.
UINT SafeArrayGetDim(const SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, UINT dim, LONG* lbound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, UINT dim, LONG* ubound);  // LBound - 1 when empty
HRESULT SafeArrayGetVartype(const SAFEARRAY* psa, VARTYPE* vt);

// value points to an object of the element type (a BSTR for VT_BSTR, a VARIANT for VT_VARIANT);
// the element is copied in or out. An index outside the bounds gives DISP_E_BADINDEX.
HRESULT SafeArrayGetElement(const SAFEARRAY* psa, const LONG* index, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* index, const void* value);

// The contiguous elements (null for an empty array); each access must be paired with an unaccess
// (E_UNEXPECTED for one too many).
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

// A deep copy; E_OUTOFMEMORY (and *copy null) when memory runs out.
HRESULT SafeArrayCopy(const SAFEARRAY* psa, std::unique_ptr<SAFEARRAY>* copy);

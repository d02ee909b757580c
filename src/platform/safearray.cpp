/*
 * Stores a one-dimensional array in one of three vectors, chosen by element type: strings,
 * variants, or raw bytes for the scalar types. Creation looks up the element size, which also
 * decides whether the type is supported, and the constructor sizes the matching vector. Element
 * reads and writes turn the caller's index into a zero-based position through Offset, then branch
 * on the type in the same way as the constructor, so these branches must stay in step.
 */
#include "platform/safearray.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/variant.h"

namespace {

// Bytes per element of a supported element type, 0 for any other type.
std::size_t ElementSizeOf(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_R8:
    case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
  }
}

}  // namespace

// Only the vector for vt is filled; the other two stay empty. Scalars are counted in bytes, so
// three VT_I4 elements take 3 * 4 = 12.
SAFEARRAY::SAFEARRAY(VARTYPE vt, LONG lbound, ULONG count, std::size_t elementSize)
    : vt_(vt), lbound_(lbound), count_(count), elementSize_(elementSize) {
  if (vt == VT_BSTR) strings_.resize(count);
  else if (vt == VT_VARIANT) variants_.resize(count);
  else scalars_.resize(static_cast<std::size_t>(count) * elementSize);
}

// The lock count is left out on purpose of the list: a copy starts at 0 even while its source is
// being accessed.
SAFEARRAY::SAFEARRAY(const SAFEARRAY& other)
    : vt_(other.vt_),
      lbound_(other.lbound_),
      count_(other.count_),
      elementSize_(other.elementSize_),
      scalars_(other.scalars_),
      strings_(other.strings_),
      variants_(other.variants_) {}

// Defaulted here because the header only declares VARIANT, and destroying the vector of variants
// needs the complete type.
SAFEARRAY::~SAFEARRAY() = default;

void* SAFEARRAY::Data() noexcept {
  if (count_ == 0) return nullptr;
  if (vt_ == VT_BSTR) return strings_.data();
  if (vt_ == VT_VARIANT) return variants_.data();
  return scalars_.data();
}

bool SAFEARRAY::Offset(LONG index, std::size_t& offset) const noexcept {
  // Widened to 64 bits so that the subtraction cannot overflow. With a lower bound of 5 and 3
  // elements, index 7 gives 2, while 8 gives 3 and is rejected.
  const long long pos = static_cast<long long>(index) - lbound_;
  if (pos < 0 || pos >= static_cast<long long>(count_)) return false;
  offset = static_cast<std::size_t>(pos);
  return true;
}

std::unique_ptr<SAFEARRAY> SafeArrayCreateVector(VARTYPE vt, LONG lbound, ULONG count) {
  const std::size_t size = ElementSizeOf(vt);
  if (size == 0) return nullptr;
  try {
    // The constructor is private and open to this friend, so std::make_unique could not call it.
    return std::unique_ptr<SAFEARRAY>(new SAFEARRAY(vt, lbound, count, size));
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    // A vector throws this instead of bad_alloc when the count exceeds its max_size.
    return nullptr;
  }
}

UINT SafeArrayGetDim(const SAFEARRAY* psa) { return psa ? 1 : 0; }

HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, UINT dim, LONG* lbound) {
  if (!psa || !lbound) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *lbound = psa->LBound();
  return S_OK;
}

// A lower bound of 5 with 3 elements gives 7; with none it gives 4.
HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, UINT dim, LONG* ubound) {
  if (!psa || !ubound) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *ubound = static_cast<LONG>(static_cast<long long>(psa->LBound()) + psa->Count() - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(const SAFEARRAY* psa, VARTYPE* vt) {
  if (!psa || !vt) return E_INVALIDARG;
  *vt = psa->Vartype();
  return S_OK;
}

HRESULT SafeArrayGetElement(const SAFEARRAY* psa, const LONG* index, void* value) {
  if (!psa || !index || !value) return E_INVALIDARG;
  std::size_t pos = 0;
  if (!psa->Offset(*index, pos)) return DISP_E_BADINDEX;
  try {
    // Strings and variants are assigned, so value must already point to a constructed object;
    // scalars are copied as raw bytes.
    if (psa->vt_ == VT_BSTR) *static_cast<BSTR*>(value) = psa->strings_[pos];
    else if (psa->vt_ == VT_VARIANT) *static_cast<VARIANT*>(value) = psa->variants_[pos];
    else std::memcpy(value, psa->scalars_.data() + pos * psa->elementSize_, psa->elementSize_);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* index, const void* value) {
  if (!psa || !index || !value) return E_INVALIDARG;
  std::size_t pos = 0;
  if (!psa->Offset(*index, pos)) return DISP_E_BADINDEX;
  try {
    // No type conversion takes place: value is read as the array's own element type.
    if (psa->vt_ == VT_BSTR) psa->strings_[pos] = *static_cast<const BSTR*>(value);
    else if (psa->vt_ == VT_VARIANT) psa->variants_[pos] = *static_cast<const VARIANT*>(value);
    else std::memcpy(psa->scalars_.data() + pos * psa->elementSize_, value, psa->elementSize_);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
  if (!psa || !data) return E_INVALIDARG;
  // Counted for an empty array too, so a null data pointer still needs its unaccess.
  ++psa->locks_;
  *data = psa->Data();
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Checked first because the count is unsigned and would wrap below 0.
  if (psa->locks_ == 0) return E_UNEXPECTED;
  --psa->locks_;
  return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* psa, std::unique_ptr<SAFEARRAY>* copy) {
  if (!copy) return E_INVALIDARG;
  copy->reset();
  if (!psa) return S_OK;  // copying no array gives no array, as on the platform
  try {
    *copy = std::make_unique<SAFEARRAY>(*psa);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

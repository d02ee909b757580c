/*
 * Keeps one value in a type tag, a form and 24 payload bytes, where the form says how the bytes
 * are read and whether they hold a pointer to free. The assignments reach AssignTyped before new
 * data goes in, and it releases the old text or array and clears the payload. Text and ToVariant
 * go the other way and build copies the caller owns.
 */
#include "items/CompactValue.h"

#include <algorithm>
#include <limits>

void CCompactValue::FreeOwned() noexcept {
  if (form_ == kHeapText) delete[] Pointer<char16_t>();
  if (form_ == kArray) delete Pointer<SAFEARRAY>();
}

void CCompactValue::Release() noexcept {
  FreeOwned();
  form_ = kScalar;
  length_ = 0;
  std::memset(payload_, 0, sizeof payload_);
}

void CCompactValue::AssignTyped(VARTYPE vt) noexcept {
  Release();
  vt_ = vt;
  if (vt & VT_ARRAY) {
    form_ = kArray;
    SetPointer<SAFEARRAY>(nullptr);
  } else if (vt == VT_BSTR) {
    form_ = kNullText;
  }
}

void CCompactValue::TakeArray(std::unique_ptr<SAFEARRAY> array, VARTYPE vt) noexcept {
  AssignTyped(vt);
  SetPointer(array.release());
}

void CCompactValue::AssignText(const BSTR& text) {
  if (text.IsNull()) {
    AssignTyped(VT_BSTR);
    return;
  }
  AssignText(std::u16string_view(text.str()));
}

// The old value is freed first, so chars must not view text that this value owns.
void CCompactValue::AssignText(std::u16string_view chars) {
  AssignTyped(VT_EMPTY);
  // One pass both copies a short text in place and learns whether every character fits a byte.
  char16_t wide = 0;
  if (chars.size() <= kInlineChars) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      payload_[i] = static_cast<unsigned char>(chars[i]);
      wide |= chars[i];
    }
  }
  if (chars.size() <= kInlineChars && wide < 0x100) {
    length_ = static_cast<std::uint8_t>(chars.size());
    form_ = kInlineText;
  } else {
    if (chars.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const auto length = static_cast<std::uint32_t>(chars.size());
    auto* heap = new char16_t[length];
    std::copy(chars.begin(), chars.end(), heap);
    // The attempt in place may have left bytes behind: three characters ending in U+0100 have
    // filled three of them before the form is chosen.
    std::memset(payload_, 0, sizeof payload_);
    SetPointer(heap);
    std::memcpy(payload_ + sizeof(void*), &length, sizeof length);
    form_ = kHeapText;
  }
  vt_ = VT_BSTR;
}

void CCompactValue::Assign(const VARIANT& value) {
  if (value.vt == VT_BSTR) {
    AssignText(value.bstrVal);
  } else if (value.vt & VT_ARRAY) {
    // Emptied before the copy is made, so a failed allocation leaves neither the old value nor a
    // half-set one.
    AssignTyped(VT_EMPTY);
    TakeArray(value.parray ? std::make_unique<SAFEARRAY>(*value.parray) : nullptr, value.vt);
  } else {
    // The eight bytes of llVal carry a smaller scalar along, whichever union member it was set
    // through.
    SetScalar(value.vt, value.llVal);
  }
}

void CCompactValue::Assign(VARIANT&& value) {
  if (value.vt & VT_ARRAY) {
    TakeArray(std::move(value.parray), value.vt);
  } else {
    Assign(static_cast<const VARIANT&>(value));
  }
  value = VARIANT();
}

BSTR CCompactValue::Text() const {
  switch (form_) {
    case kInlineText: return BSTR(std::u16string(payload_, payload_ + length_));
    case kHeapText: {
      const char16_t* heap = Pointer<char16_t>();
      return BSTR(std::u16string(heap, heap + HeapLength()));
    }
    default: return BSTR();
  }
}

VARIANT CCompactValue::ToVariant() const {
  if (vt_ == VT_BSTR) return VARIANT(Text());
  VARIANT value = VARIANT::Typed(vt_);
  if (form_ == kArray) {
    if (const SAFEARRAY* array = Pointer<SAFEARRAY>()) value.parray = std::make_unique<SAFEARRAY>(*array);
  } else {
    value.llVal = Scalar<LONGLONG>();
  }
  return value;
}

// The value of a leaf of the memory tree in 28 bytes, for trees of hundreds of thousands of
// values: a scalar in place, a text of up to 24 characters that are all below U+0100 in place
// (one byte each), a longer or wider text on the heap, or an owned array. It reads and writes
// as the VARIANT it stands for; only the storage differs.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "platform/variant.h"

class CCompactValue {
 public:
  CCompactValue() noexcept = default;  // VT_EMPTY
  CCompactValue(const CCompactValue&) = delete;
  CCompactValue& operator=(const CCompactValue&) = delete;
  ~CCompactValue() { FreeOwned(); }

  VARTYPE Type() const noexcept { return vt_; }

  // Deep copies; may throw std::bad_alloc, and then the value is VT_EMPTY.
  void Assign(const VARIANT& value);
  // Takes the array over instead of copying it.
  void Assign(VARIANT&& value);
  // The type tag over data that is all zero, as VARIANT::Typed.
  void AssignTyped(VARTYPE vt) noexcept;
  void AssignText(const BSTR& text);
  // A non-null text of these characters, taken straight from a view.
  void AssignText(std::u16string_view chars);

  // A scalar member of VARIANT's union, written over the same bytes the union would use.
  template <class T>
  T Scalar() const noexcept {
    T value;
    std::memcpy(&value, payload_, sizeof value);
    return value;
  }
  template <class T>
  void SetScalar(VARTYPE vt, T value) noexcept {
    AssignTyped(vt);
    std::memcpy(payload_, &value, sizeof value);
  }

  // The text of a VT_BSTR value (null when the value holds another type).
  BSTR Text() const;
  // Calls visit with the characters of a VT_BSTR value in place, without a copy: a span of
  // unsigned char (each one a character below U+0100) or a std::u16string_view.
  // A null text is an empty one; false (and no call) for a value of another type.
  template <class Visit>
  bool VisitText(Visit visit) const {
    switch (form_) {
      case kInlineText: visit(std::span<const unsigned char>(payload_, length_)); return true;
      case kHeapText: visit(std::u16string_view(Pointer<char16_t>(), HeapLength())); return true;
      case kNullText: visit(std::u16string_view()); return true;
      default: return false;
    }
  }
  // A deep copy as a VARIANT.
  VARIANT ToVariant() const;
  // The owned array of a VT_ARRAY value, or null.
  const SAFEARRAY* Array() const noexcept { return form_ == kArray ? Pointer<SAFEARRAY>() : nullptr; }

 private:
  enum Form : std::uint8_t { kScalar, kInlineText, kHeapText, kNullText, kArray };
  static constexpr std::size_t kInlineChars = 24;

  template <class T>
  T* Pointer() const noexcept {
    T* p;
    std::memcpy(&p, payload_, sizeof p);
    return p;
  }
  template <class T>
  void SetPointer(T* p) noexcept {
    std::memcpy(payload_, &p, sizeof p);
  }
  std::uint32_t HeapLength() const noexcept {
    std::uint32_t length;
    std::memcpy(&length, payload_ + sizeof(void*), sizeof length);
    return length;
  }
  void Release() noexcept;
  // Frees the text or array the value owns, leaving the rest as it is: for the destructor.
  void FreeOwned() noexcept;
  void TakeArray(std::unique_ptr<SAFEARRAY> array, VARTYPE vt) noexcept;

  // Two-byte alignment lets the value sit in the padding at the end of the item's base class.
  VARTYPE vt_ = VT_EMPTY;
  Form form_ = kScalar;
  std::uint8_t length_ = 0;  // of an inline text
  unsigned char payload_[kInlineChars] = {};
};

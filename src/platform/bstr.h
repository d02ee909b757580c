// BSTR: UTF-16 text that may be null, as a value type that owns its memory (no SysAllocString /
// SysFreeString rules for callers to forget). The engine's narrow strings are UTF-8, so the
// conversions below are "the system's ANSI code page".
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

class BSTR {
 public:
  BSTR() noexcept = default;  // the null BSTR
  BSTR(std::nullptr_t) noexcept {}
  BSTR(const char16_t* text);  // a null pointer gives the null BSTR
  BSTR(std::u16string_view text) : text_(text), null_(false) {}
  BSTR(std::u16string&& text) noexcept : text_(std::move(text)), null_(false) {}
  BSTR(const std::u16string& text) : text_(text), null_(false) {}

  // Replaces the text with these characters, reusing the buffer the text already has.
  void Assign(std::u16string_view text) {
    text_.assign(text);
    null_ = false;
  }
  // Characters of another width are widened straight into the buffer, without a temporary text.
  template <class It>
  void Assign(It first, It last) {
    text_.resize(static_cast<std::size_t>(std::distance(first, last)));
    std::copy(first, last, text_.begin());
    null_ = false;
  }

  bool IsNull() const noexcept { return null_; }
  // Never null: a null BSTR reads as the empty text, as the platform's string functions treat it.
  const char16_t* c_str() const noexcept { return text_.c_str(); }
  const std::u16string& str() const noexcept { return text_; }
  std::size_t Length() const noexcept { return text_.size(); }  // SysStringLen
  bool Empty() const noexcept { return text_.empty(); }

  // Null and empty compare equal, as SysStringLen-based comparison does on the platform.
  friend bool operator==(const BSTR& a, const BSTR& b) noexcept { return a.text_ == b.text_; }

 private:
  std::u16string text_;
  bool null_ = true;
};

// Conversions between UTF-8 and UTF-16. Invalid input never fails: an ill-formed sequence
// becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The UTF-8 sequence at `at`: its code point and length when well-formed (no overlongs, no
// surrogates, nothing above U+10FFFF); otherwise `ok` is false and `length` covers the bytes that
// make one U+FFFD (the longest valid prefix, as the standard advises).
struct Utf8Sequence {
  char32_t cp = 0;
  std::size_t length = 0;
  bool ok = false;
};
Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at);

// _bstr_t: the text wrapper of the COM boundary. It holds a BSTR (null kept as null) and
// converts to and from UTF-8. Unlike the platform's, the pointer conversions never yield a null
// pointer: a null _bstr_t reads as the empty text, so it can be handed to any string API safely;
// use operator! or GetBSTR().IsNull() to tell null from empty.
class _bstr_t {
 public:
  _bstr_t() noexcept = default;
  _bstr_t(std::nullptr_t) noexcept {}
  _bstr_t(const char* text);  // UTF-8; a null pointer gives the null text
  _bstr_t(const std::string& text) : bstr_(Utf8ToUtf16(text)) {}
  _bstr_t(const char16_t* text) : bstr_(text) {}
  _bstr_t(const BSTR& text) : bstr_(text) {}
  _bstr_t(BSTR&& text) noexcept : bstr_(std::move(text)) {}
  _bstr_t(std::u16string text) noexcept : bstr_(std::move(text)) {}

  _bstr_t(const _bstr_t& other) : bstr_(other.bstr_) {}
  _bstr_t(_bstr_t&& other) noexcept : bstr_(std::move(other.bstr_)) {}
  _bstr_t& operator=(const _bstr_t& other);
  _bstr_t& operator=(_bstr_t&& other) noexcept;

  operator const char16_t*() const noexcept { return bstr_.c_str(); }
  // UTF-8 copy, cached in the object: valid until the object changes or is destroyed. Filling
  // the cache writes to the object, so one object is not for concurrent readers.
  operator const char*() const;
  operator BSTR() const { return bstr_; }
  const BSTR& GetBSTR() const noexcept { return bstr_; }
  // For out parameters: empties the text and lets the callee fill it.
  BSTR* GetAddress() noexcept;
  BSTR copy() const { return bstr_; }

  std::size_t length() const noexcept { return bstr_.Length(); }
  bool operator!() const noexcept { return bstr_.IsNull(); }

  _bstr_t& operator+=(const _bstr_t& other);
  friend _bstr_t operator+(const _bstr_t& a, const _bstr_t& b) {
    _bstr_t r(a);
    r += b;
    return r;
  }

  // Comparison is by UTF-16 units; null and empty compare equal.
  friend bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept { return a.bstr_.str() == b.bstr_.str(); }
  friend std::strong_ordering operator<=>(const _bstr_t& a, const _bstr_t& b) noexcept {
    return a.bstr_.str() <=> b.bstr_.str();
  }
  // Explicit overloads keep comparisons with raw texts from being ambiguous with pointer compares.
  friend bool operator==(const _bstr_t& a, const char16_t* b) { return a == _bstr_t(b); }
  friend bool operator==(const _bstr_t& a, const char* b) { return a == _bstr_t(b); }
  friend bool operator==(const _bstr_t& a, const BSTR& b) noexcept { return a.bstr_ == b; }

 private:
  BSTR bstr_;
  mutable std::string narrow_;
  mutable bool narrowValid_ = false;
};

// BSTR: UTF-16 text that may be null, as a value type that owns its memory (no SysAllocString /
// SysFreeString rules for callers to forget). The engine's narrow strings are UTF-8, so the
// conversions below are "the system's ANSI code page".
#pragma once

#include <cstddef>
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

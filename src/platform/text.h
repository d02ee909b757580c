// Small text helpers the parsers share: the two sets of blanks, hex digits, trimming, the cut of
// a UTF-16 text to a length and a cursor that reads a text from the front.
#pragma once

#include <cstddef>
#include <string_view>

namespace tsl::text {

// The C library's white space: space, tab, line feed, vertical tab, form feed, carriage return.
template <class Char>
constexpr bool IsCSpace(Char c) noexcept {
  return c == Char(' ') || (c >= Char('\t') && c <= Char('\r'));
}

// What the value and date parsers skip: space, tab, CR, LF and the no-break space.
constexpr bool IsValueBlank(char16_t c) noexcept {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

// The value of a hex digit in either case; -1 for any other character.
template <class Char>
constexpr int HexDigitValue(Char c) noexcept {
  if (c >= Char('0') && c <= Char('9')) return static_cast<int>(c - Char('0'));
  if (c >= Char('a') && c <= Char('f')) return static_cast<int>(c - Char('a')) + 10;
  if (c >= Char('A') && c <= Char('F')) return static_cast<int>(c - Char('A')) + 10;
  return -1;
}

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

template <class Char, class Blank>
constexpr std::basic_string_view<Char> TrimLeft(std::basic_string_view<Char> text, Blank isBlank) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

template <class Char, class Blank>
constexpr std::basic_string_view<Char> Trim(std::basic_string_view<Char> text, Blank isBlank) {
  text = TrimLeft(text, isBlank);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// How many UTF-16 units of text a cut to at most `length` keeps: one fewer when the cut would
// fall between the two halves of a surrogate pair, so a cut text never ends in half a character.
constexpr std::size_t CutLength(std::u16string_view text, std::size_t length) noexcept {
  if (length >= text.size()) return text.size();
  if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) return length - 1;
  return length;
}

constexpr std::u16string_view CutToLength(std::u16string_view text, std::size_t length) noexcept {
  return text.substr(0, CutLength(text, length));
}

// Reads a text from the front; past the end Peek gives the character 0.
template <class Char>
class TextCursor {
 public:
  constexpr explicit TextCursor(std::basic_string_view<Char> text) noexcept : text_(text) {}

  constexpr bool AtEnd() const noexcept { return position_ == text_.size(); }
  constexpr Char Peek() const noexcept { return AtEnd() ? Char() : text_[position_]; }
  // The next character, which is consumed; 0 at the end.
  constexpr Char Next() noexcept { return AtEnd() ? Char() : text_[position_++]; }
  // Consumes c when it comes next.
  constexpr bool Take(Char c) noexcept {
    if (AtEnd() || text_[position_] != c) return false;
    ++position_;
    return true;
  }
  template <class Pred>
  constexpr std::basic_string_view<Char> TakeWhile(Pred pred) {
    const std::size_t start = position_;
    while (!AtEnd() && pred(text_[position_])) ++position_;
    return text_.substr(start, position_ - start);
  }
  template <class Pred>
  constexpr void SkipWhile(Pred pred) {
    TakeWhile(pred);
  }
  constexpr std::basic_string_view<Char> Rest() const noexcept { return text_.substr(position_); }
  constexpr std::size_t Position() const noexcept { return position_; }

 private:
  std::basic_string_view<Char> text_;
  std::size_t position_ = 0;
};

}  // namespace tsl::text

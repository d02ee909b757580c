// Reads JSON text token by token for the image's quick parse. It takes only what it is sure
// of: each read returns false on anything else (an escape in a key, a number with a fraction,
// a malformed character), and the caller then leaves the text to the full parser, whose
// refusal names the fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tsl::qclsim {

class CImageScanner {
 public:
  explicit CImageScanner(std::string_view text) : text_(text) {}

  // The next character after white space, or 0 at the end.
  char Peek();
  // Consumes `c` if it comes next after white space.
  bool Take(char c);
  bool AtEnd() { return Peek() == 0 && pos_ == text_.size(); }

  // A member name of plain printable ASCII without escapes, and the colon after it.
  bool Key(std::string_view& key);
  // An integer without fraction or exponent that fits 18 digits.
  bool Integer(long long& value);
  // A string, its escapes and UTF-8 decoded to UTF-16.
  bool Text(std::u16string& text);
  // The extent of the next value, its brackets and strings matched but nothing else checked;
  // false too when its arrays and objects nest deeper than `maxDepth`.
  bool SkipValue(std::string_view& value, std::size_t maxDepth);

 private:
  bool Escape(std::u16string& out);
  bool Hex4(unsigned& unit);
  bool Utf8(std::u16string& out);  // from a byte past ASCII

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace tsl::qclsim

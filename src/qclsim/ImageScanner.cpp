#include "qclsim/ImageScanner.h"

#include <algorithm>

#include "platform/bstr.h"
#include "platform/text.h"

namespace tsl::qclsim {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A character that stands for itself inside a string.
bool IsPlain(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80; }

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

char CImageScanner::Peek() {
  while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  return pos_ < text_.size() ? text_[pos_] : 0;
}

bool CImageScanner::Take(char c) {
  if (Peek() != c || pos_ == text_.size()) return false;
  ++pos_;
  return true;
}

bool CImageScanner::Key(std::string_view& key) {
  if (!Take('"')) return false;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && IsPlain(text_[pos_])) ++pos_;
  if (pos_ == text_.size() || text_[pos_] != '"') return false;
  key = text_.substr(start, pos_ - start);
  ++pos_;
  return Take(':');
}

bool CImageScanner::Integer(long long& value) {
  Peek();
  std::size_t at = pos_;
  const bool negative = at < text_.size() && text_[at] == '-';
  if (negative) ++at;
  const std::size_t digits = at;
  long long magnitude = 0;
  while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9') {
    if (at - digits == 18) return false;
    magnitude = magnitude * 10 + (text_[at] - '0');
    ++at;
  }
  if (at == digits || (text_[digits] == '0' && at - digits > 1)) return false;
  if (at < text_.size() && (text_[at] == '.' || text_[at] == 'e' || text_[at] == 'E')) return false;
  value = negative ? -magnitude : magnitude;
  pos_ = at;
  return true;
}

bool CImageScanner::Text(std::u16string& text) {
  if (!Take('"')) return false;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && IsPlain(text_[pos_])) ++pos_;
  text.resize(pos_ - start);
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<unsigned char>(text_[start + i]);
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (IsPlain(c)) {
      text.push_back(static_cast<unsigned char>(c));
      ++pos_;
    } else if (c == '\\') {
      if (!Escape(text)) return false;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      if (!Utf8(text)) return false;
    } else {
      return false;  // a control character, which a string cannot hold as it is
    }
  }
  return false;
}

bool CImageScanner::Hex4(unsigned& unit) {
  if (text_.size() - pos_ < 4) return false;
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = tsl::text::HexDigitValue(text_[pos_ + i]);
    if (digit < 0) return false;
    unit = unit << 4 | static_cast<unsigned>(digit);
  }
  pos_ += 4;
  return true;
}

bool CImageScanner::Escape(std::u16string& out) {
  if (text_.size() - pos_ < 2) return false;
  const char kind = text_[pos_ + 1];
  pos_ += 2;
  switch (kind) {
    case '"': out.push_back(u'"'); return true;
    case '\\': out.push_back(u'\\'); return true;
    case '/': out.push_back(u'/'); return true;
    case 'b': out.push_back(u'\b'); return true;
    case 'f': out.push_back(u'\f'); return true;
    case 'n': out.push_back(u'\n'); return true;
    case 'r': out.push_back(u'\r'); return true;
    case 't': out.push_back(u'\t'); return true;
    case 'u': break;
    default: return false;
  }
  unsigned unit = 0;
  if (!Hex4(unit)) return false;
  if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a low surrogate without its high one
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    unsigned low = 0;
    if (text_.substr(pos_, 2) != "\\u") return false;
    pos_ += 2;
    if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
    out.push_back(static_cast<char16_t>(unit));
    out.push_back(static_cast<char16_t>(low));
    return true;
  }
  out.push_back(static_cast<char16_t>(unit));
  return true;
}

// A run of characters up to a quote, an escape or a control character, converted as the image
// reader converts its texts. The converter puts U+FFFD for an ill-formed sequence, so the run
// is well formed exactly when U+FFFD comes out as often as it stands in the run.
bool CImageScanner::Utf8(std::u16string& out) {
  const std::size_t start = pos_;
  while (pos_ < text_.size() && (IsPlain(text_[pos_]) || static_cast<unsigned char>(text_[pos_]) >= 0x80)) ++pos_;
  const std::string_view run = text_.substr(start, pos_ - start);
  const std::u16string converted = Utf8ToUtf16(run);
  std::size_t written = 0;
  for (std::size_t at = run.find(kReplacementUtf8); at != std::string_view::npos; at = run.find(kReplacementUtf8, at + 3)) {
    ++written;
  }
  if (static_cast<std::size_t>(std::count(converted.begin(), converted.end(), u'\uFFFD')) != written) return false;
  out += converted;
  return true;
}

bool CImageScanner::SkipValue(std::string_view& value, std::size_t maxDepth) {
  const char first = Peek();
  // Only what can begin a value: the parser of the part must not meet a byte order mark or
  // anything else it would take at the start of a text but not inside one.
  if (std::string_view("\"{[-0123456789tfn").find(first) == std::string_view::npos || first == 0) return false;
  const std::size_t start = pos_;
  std::size_t depth = 0;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    // The full parser takes a zero byte for the end of the text, which a part of it must not.
    if (c == 0) return false;
    if (c == '"') {
      for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_) {
        if (text_[pos_] == '\\') ++pos_;
      }
      if (pos_ >= text_.size()) return false;
      ++pos_;
    } else if (c == '{' || c == '[') {
      if (++depth > maxDepth) return false;
      ++pos_;
    } else if (c == '}' || c == ']') {
      if (depth == 0) break;
      --depth;
      ++pos_;
    } else if (depth == 0 && (c == ',' || IsSpace(c))) {
      break;
    } else {
      ++pos_;
    }
    if (depth == 0 && (first == '"' || first == '{' || first == '[')) break;
  }
  if (depth != 0 || pos_ == start) return false;
  value = text_.substr(start, pos_ - start);
  return true;
}

}  // namespace tsl::qclsim

/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, and holds the parts of the text
 * types that build on this. Each direction decodes a code point, puts U+FFFD in place of
 * ill-formed input, and appends the result in the other encoding. _bstr_t makes its UTF-8 copy on
 * demand: the assignments, the append and GetAddress clear the validity flag, and the next narrow
 * conversion rebuilds the copy.
 */
#include "platform/bstr.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 becomes 0xF600 here; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 gives 0xC3 from its upper bits (3) and 0xA9 from its lower six (0x29).
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

BSTR::BSTR(const char16_t* text) {
  if (text) {
    text_ = text;
    null_ = false;
  }
}

// The caller must pass an `at` below the text's size, since the lead byte is read unchecked.
Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t need = 0;
  char32_t cp = 0;
  // The range of the next continuation byte. Some leads narrow it for the second byte only: E0 80
  // 80 is an overlong form, so it fails at the first 80 with length 1, and each stray 80 then
  // yields a U+FFFD of its own.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  std::size_t length = 1;
  for (std::size_t k = 0; k < need; ++k, ++length) {
    const std::size_t i = at + length;
    const auto c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    // The offending byte is not counted, so decoding resumes at it: E2 82 41 gives one U+FFFD of
    // length 2, then the letter A.
    if (i >= text.size() || c < lo || c > hi) return {kReplacement, length, false};
    cp = (cp << 6) | (c & 0x3F);
    lo = 0x80, hi = 0xBF;
  }
  return {cp, length, true};
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8(text, i);
    AppendUtf16(out, sequence.cp);
    // The length is at least 1 even for ill-formed input, so the loop always advances.
    i += sequence.length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;  // an unpaired surrogate
    }
    AppendUtf8(out, cp);
  }
  return out;
}

_bstr_t::_bstr_t(const char* text) {
  if (text) bstr_ = BSTR(Utf8ToUtf16(text));
}

_bstr_t& _bstr_t::operator=(const _bstr_t& other) {
  if (this != &other) {
    bstr_ = other.bstr_;
    narrowValid_ = false;
  }
  return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept {
  bstr_ = std::move(other.bstr_);
  narrowValid_ = false;
  return *this;
}

_bstr_t::operator const char*() const {
  if (!narrowValid_) {
    narrow_ = Utf16ToUtf8(bstr_.str());
    narrowValid_ = true;
  }
  return narrow_.c_str();
}

// The flag is cleared when the address is handed out, not when the callee writes, so don't ask for
// the narrow text in between.
BSTR* _bstr_t::GetAddress() noexcept {
  bstr_ = BSTR();
  narrowValid_ = false;
  return &bstr_;
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& other) {
  // Appending to a null text gives a non-null one, even when both sides are null.
  bstr_ = BSTR(bstr_.str() + other.bstr_.str());
  narrowValid_ = false;
  return *this;
}

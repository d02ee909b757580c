/*
 * Appends JSON text to a string the caller owns. Each key and value first passes through Separate,
 * which decides on the comma from the stack of open containers and from whether a key has just
 * been written. Begin and End calls must pair up, since an End pops that stack, and a Key must be
 * followed by one value. With a sink, the text leaves in pieces and the string is emptied each
 * time, so the tail needs a last Flush by the caller.
 */
#include "qclsim/ImageWriter.h"

#include "platform/bstr.h"
#include "platform/text.h"

namespace tsl::qclsim {

void CImageWriter::Flush() {
  if (!sink_ || out_.empty()) return;
  sink_(out_);
  out_.clear();
}

void CImageWriter::Separate() {
  // The size is tested before an element and not after it, so a piece can outgrow kPiece by
  // whatever was written since. The cut may fall between a key's colon and its value.
  if (sink_ && out_.size() >= kPiece) Flush();
  // In {"a":1,"b":2} the comma comes from Key("b"); the value 2 finds afterKey_ set, clears it and
  // adds none.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ += ',';
  first_.back() = false;
}

void CImageWriter::BeginObject() {
  Separate();
  out_ += '{';
  first_.push_back(true);
}

void CImageWriter::EndObject() {
  out_ += '}';
  first_.pop_back();
}

void CImageWriter::BeginArray() {
  Separate();
  out_ += '[';
  first_.push_back(true);
}

void CImageWriter::EndArray() {
  out_ += ']';
  first_.pop_back();
}

void CImageWriter::Key(std::string_view name) {
  Separate();
  Text(name);
  out_ += ':';
  afterKey_ = true;
}

void CImageWriter::Value(long long number) {
  Separate();
  out_ += std::to_string(number);
}

void CImageWriter::Value(std::string_view text) {
  Separate();
  Text(text);
}

void CImageWriter::Tree(const Json& value) {
  Separate();
  out_ += value.dump();
}

void CImageWriter::Value(std::u16string_view text) {
  // Most texts are plain ASCII, which needs no conversion, no escape and no string of its own.
  for (const char16_t unit : text) {
    // The UTF-8 overload calls Separate itself, so Separate must not run before this loop has let
    // the whole text through.
    if (unit >= 0x80 || unit < 0x20 || unit == u'"' || unit == u'\\') return Value(std::string_view(Utf16ToUtf8(text)));
  }
  Separate();
  const std::size_t at = out_.size();
  // Two more for the quotes. Each unit is below 0x80 here, so the cast to char loses nothing.
  out_.resize(at + text.size() + 2);
  out_[at] = '"';
  for (std::size_t i = 0; i < text.size(); ++i) out_[at + 1 + i] = static_cast<char>(text[i]);
  out_.back() = '"';
}

// The escapes a JSON reader needs: the quote, the backslash and the control characters.
void CImageWriter::Text(std::string_view text) {
  out_ += '"';
  std::size_t plain = 0;  // start of the characters not yet written that need no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
    out_.append(text, plain, i - plain);
    plain = i + 1;
    Escape(c);
  }
  out_.append(text, plain);
  out_ += '"';
}

void CImageWriter::Escape(char c) {
  switch (c) {
    case '"': out_ += "\\\""; break;
    case '\\': out_ += "\\\\"; break;
    case '\b': out_ += "\\b"; break;
    case '\f': out_ += "\\f"; break;
    case '\n': out_ += "\\n"; break;
    case '\r': out_ += "\\r"; break;
    case '\t': out_ += "\\t"; break;
    default:
      out_ += "\\u00";
      out_ += tsl::text::kLowerHexDigits[static_cast<unsigned char>(c) >> 4];
      out_ += tsl::text::kLowerHexDigits[c & 0xF];
  }
}

}  // namespace tsl::qclsim

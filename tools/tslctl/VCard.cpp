/*
 * Reads vCard text into cards of properties and writes content lines. Parse has PhysicalLines
 * number the lines, joins folded ones, lets SplitContentLine take each apart, and brings the value
 * to UTF-8: first quoted-printable, then CHARSET, then a check of the bytes. Values stay escaped
 * in the Property, so that Components can still tell a separator from an escaped one; Text and
 * Components unescape on demand. For writing, a text value goes through Escape first, since
 * ContentLine folds what it is given without escaping it.
 */
#include "tslctl/VCard.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace tslctl::vcard {

namespace {

// Changes ASCII letters alone, whatever the locale, so the other bytes of UTF-8 text pass through
// as they are.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "=C3=A9" becomes the bytes C3 A9. An '=' not followed by two hex digits is kept as it stands
    // rather than refused, except one at the very end, which is dropped.
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else if (text[i] == '=' && i + 1 == text.size()) {
      // A soft line break left at the very end.
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: E2 begins three bytes, and the two that follow must look
    // like 10xxxxxx. A continuation byte in lead position or a sequence cut off by the end gives
    // false.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

struct IconvCloser {
  void operator()(iconv_t handle) const noexcept { iconv_close(handle); }
};

// The bytes of `charset` as UTF-8; false when the charset is unknown or the bytes are not in it.
bool ToUtf8(const std::string& charset, std::string_view bytes, std::string& out) {
  iconv_t handle = iconv_open("UTF-8", charset.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) return false;
  // Taken over after the check, because a failed iconv_open leaves nothing to close; from here
  // each return closes the handle.
  std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser> owner(handle);
  std::string input(bytes);
  out.assign(input.size() * 4 + 4, '\0');
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* put = out.data();
  std::size_t outLeft = out.size();
  if (iconv(handle, &in, &inLeft, &put, &outLeft) == static_cast<std::size_t>(-1)) return false;
  out.resize(out.size() - outLeft);
  return true;
}

// A physical line and its number.
struct Line {
  std::string text;
  std::size_t number;
};

std::vector<Line> PhysicalLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t number = 1;
  // With <= a text that ends in a line feed yields one last empty line, and an empty text yields
  // one too; Parse skips empty lines.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({std::move(line), number++});
    start = end + 1;
  }
  return lines;
}

bool IsQuotedPrintable(const Property& property) {
  for (const Parameter& p : property.parameters) {
    if (p.name == "ENCODING" && !p.values.empty() && EqualsIgnoringCase(p.values[0], "QUOTED-PRINTABLE")) return true;
    if (p.name == "TYPE")
      for (const std::string& v : p.values)
        if (EqualsIgnoringCase(v, "QUOTED-PRINTABLE")) return true;
  }
  return false;
}

// Splits "group.NAME;param=value;...:value" into the property (value still raw).
bool SplitContentLine(const std::string& line, Property& property) {
  std::size_t at = 0;
  bool quoted = false;
  std::size_t colon = std::string::npos;
  // The first colon outside double quotes ends the head, so a quoted parameter may hold one. A
  // quote that is never closed hides the colons after it, and without an earlier one the line is
  // refused.
  for (; at < line.size(); ++at) {
    if (line[at] == '"') quoted = !quoted;
    if (!quoted && line[at] == ':') {
      colon = at;
      break;
    }
  }
  if (colon == std::string::npos || colon == 0) return false;
  const std::string head = line.substr(0, colon);
  property.value = line.substr(colon + 1);
  std::vector<std::string> pieces;
  std::string piece;
  quoted = false;
  for (char c : head) {
    if (c == '"') {
      quoted = !quoted;
      // The quotes stay in the piece, because the split at commas below needs them once more:
      // TYPE="a,b",c gives the two values a,b and c.
      piece += c;
    } else if (c == ';' && !quoted) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  std::string name = pieces[0];
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) {
    property.group = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  if (name.empty()) return false;
  property.name = Upper(name);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    Parameter parameter;
    const std::size_t eq = pieces[i].find('=');
    std::string values;
    if (eq == std::string::npos) {
      // vCard 2.1 names a type alone: TEL;HOME;VOICE, or an encoding: ;QUOTED-PRINTABLE.
      parameter.name = "TYPE";
      values = pieces[i];
      const std::string upper = Upper(values);
      if (upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "7BIT") parameter.name = "ENCODING";
    } else {
      parameter.name = Upper(pieces[i].substr(0, eq));
      values = pieces[i].substr(eq + 1);
    }
    std::string value;
    quoted = false;
    for (char c : values) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        parameter.values.push_back(value);
        value.clear();
      } else {
        value += c;
      }
    }
    parameter.values.push_back(value);
    property.parameters.push_back(std::move(parameter));
  }
  return true;
}

std::string Unescape(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      // An escaped n or N becomes a line feed; any other escaped character just loses its
      // backslash. A lone backslash at the end is kept.
      plain += next == 'n' || next == 'N' ? '\n' : next;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

}  // namespace

// Compares exactly: parsed names are upper case, so `wanted` must be too. The first match wins,
// and the pointer holds as long as `parameters` is unchanged.
const Parameter* Property::Find(std::string_view wanted) const {
  for (const Parameter& p : parameters)
    if (p.name == wanted) return &p;
  return nullptr;
}

bool Property::HasType(std::string_view type) const {
  for (const Parameter& p : parameters) {
    if (p.name != "TYPE") continue;
    for (const std::string& value : p.values) {
      // 3.0 and 4.0 also write TYPE="home,voice" as one quoted list.
      std::size_t start = 0;
      // For "home,voice" the loop tests home and the check after it tests voice, or the whole
      // value when there is no comma.
      for (std::size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
        if (EqualsIgnoringCase(value.substr(start, comma - start), type)) return true;
      if (EqualsIgnoringCase(value.substr(start), type)) return true;
    }
  }
  return false;
}

std::string Property::Text() const { return Unescape(value); }

std::vector<std::string> Property::Components(char separator) const {
  // Counted first: a list of millions grows its vector without copying it over and over.
  std::size_t count = 1;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Steps over the escaped character, so that the count agrees with the split below.
    if (value[i] == '\\') ++i;
    else if (value[i] == separator) ++count;
  }
  std::vector<std::string> parts;
  parts.reserve(count);
  std::string part;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Keeps the pair whole for Unescape: split at ';', the value a\;b;c gives a;b and c. An empty
    // value gives one empty part.
    if (value[i] == '\\' && i + 1 < value.size()) {
      part += value[i];
      part += value[++i];
    } else if (value[i] == separator) {
      parts.push_back(Unescape(part));
      part.clear();
    } else {
      part += value[i];
    }
  }
  parts.push_back(Unescape(part));
  return parts;
}

const Property* Card::Find(std::string_view name) const {
  for (const Property& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

std::vector<Card> Parse(std::string_view text, const std::string& fileName) {
  // Left in place, the byte order mark would become part of the first name, and BEGIN would not be
  // recognised.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<Line> lines = PhysicalLines(text);
  // Does not return: the code after each call relies on the bad case having been ruled out.
  const auto fail = [&](std::size_t line, const std::string& what) -> void {
    throw CParseError(fileName + ":" + std::to_string(line) + ": " + what);
  };
  std::vector<Card> cards;
  Card* card = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.empty()) continue;
    const std::size_t number = lines[i].number;
    std::string logical = lines[i].text;
    if (logical[0] == ' ' || logical[0] == '\t') fail(number, "a folded line continues nothing");
    // Version 2.1 keeps the continuation's leading space as text, the later ones drop it:
    // NOTE:Hello followed by " World" gives "Hello World" in 2.1 and "HelloWorld" otherwise. This
    // relies on VERSION having been read before the folded line.
    const bool keepFoldSpace = card && card->version == "2.1";
    while (i + 1 < lines.size() && !lines[i + 1].text.empty() &&
           (lines[i + 1].text[0] == ' ' || lines[i + 1].text[0] == '\t')) {
      logical += lines[++i].text.substr(keepFoldSpace ? 0 : 1);
    }
    Property property;
    property.line = number;
    if (!SplitContentLine(logical, property)) fail(number, "not a content line (NAME:VALUE)");
    if (IsQuotedPrintable(property)) {
      // A soft line break: the value goes on in the next line.
      while (!property.value.empty() && property.value.back() == '=' && i + 1 < lines.size()) {
        // "caf=C3=" and a next line "=A9" join to "caf=C3=A9", which then decodes as a whole.
        // Advancing i here keeps the outer loop from reading that line again.
        property.value.pop_back();
        property.value += lines[++i].text;
      }
      property.value = DecodeQuotedPrintable(property.value);
    }
    // Comes after quoted-printable, since the character set describes the decoded bytes, and
    // before the UTF-8 check, which the converted value must pass as well.
    if (const Parameter* charset = property.Find("CHARSET"); charset && !charset->values.empty() &&
                                                             !EqualsIgnoringCase(charset->values[0], "UTF-8")) {
      std::string converted;
      if (!ToUtf8(charset->values[0], property.value, converted))
        fail(number, "the value is not in the character set " + charset->values[0] + " it names, or that is unknown");
      property.value = std::move(converted);
    }
    if (!IsUtf8(property.value)) fail(number, "the value is not UTF-8 and names no CHARSET");

    if (property.name == "BEGIN" && EqualsIgnoringCase(property.value, "VCARD")) {
      if (card) fail(number, "BEGIN:VCARD inside a card");
      cards.push_back({});
      // The pointer into the vector stays valid, because another card is added only after END has
      // cleared it.
      card = &cards.back();
      card->line = number;
    } else if (property.name == "END" && EqualsIgnoringCase(property.value, "VCARD")) {
      if (!card) fail(number, "END:VCARD without BEGIN:VCARD");
      if (card->version.empty()) fail(card->line, "the card has no VERSION");
      card = nullptr;
    } else if (!card) {
      fail(number, "\"" + property.name + "\" outside a card (BEGIN:VCARD ... END:VCARD)");
    } else if (property.name == "VERSION") {
      if (property.value != "2.1" && property.value != "3.0" && property.value != "4.0")
        fail(number, "unknown vCard version \"" + property.value + "\"");
      card->version = property.value;
    } else {
      card->properties.push_back(std::move(property));
    }
  }
  if (card) fail(card->line, "the card has no END:VCARD");
  return cards;
}

std::string Escape(std::string_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case ',': escaped += "\\,"; break;
      case ';': escaped += "\\;"; break;
      case '\n': escaped += "\\n"; break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') break;  // CR LF is one line break
        escaped += "\\n";
        break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string ContentLine(std::string_view nameAndParameters, std::string_view value) {
  const std::string line = std::string(nameAndParameters) + ":" + std::string(value);
  std::string folded;
  std::size_t width = 75;  // octets on the first line; a continuation spends one on its space
  for (std::size_t start = 0; start < line.size();) {
    // A line of 200 ASCII octets is cut into 75, 74 and 51. When a two-byte character would
    // straddle the limit, at offsets 74 and 75, end moves back to 74 and the character starts the
    // next line.
    std::size_t end = std::min(line.size(), start + width);
    // Never inside a UTF-8 sequence.
    while (end < line.size() && end > start && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    if (start > 0) folded += "\r\n ";
    folded.append(line, start, end - start);
    start = end;
    width = 74;
  }
  return folded + "\r\n";
}

}  // namespace tslctl::vcard

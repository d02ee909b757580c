// A small vCard writer (4.0) and reader (2.1, 3.0 and 4.0): content lines with their parameters,
// folding, escaping, and the quoted-printable and character sets that older phones write.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tslctl::vcard {

struct Parameter {
  std::string name;                 // upper case
  std::vector<std::string> values;  // as given, quotes removed
};

struct Property {
  std::string group;  // "item1" of "item1.TEL", or empty
  std::string name;   // upper case
  std::vector<Parameter> parameters;
  std::string value;  // decoded to UTF-8 but not unescaped
  std::size_t line = 0;  // the line of the file it starts on

  const Parameter* Find(std::string_view parameter) const;
  // Whether a TYPE of it (in any of the forms the versions use) is `type`, ignoring case.
  bool HasType(std::string_view type) const;
  // The value's text with backslash escapes resolved.
  std::string Text() const;
  // The value split at unescaped `separator` (';' for structured values, ',' for lists), each unescaped.
  std::vector<std::string> Components(char separator) const;
};

struct Card {
  std::string version;
  std::vector<Property> properties;
  std::size_t line = 0;  // of its BEGIN

  const Property* Find(std::string_view name) const;
};

// Thrown with "file:line: what is wrong".
class CParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every card of a file. `fileName` names the file in errors.
std::vector<Card> Parse(std::string_view text, const std::string& fileName);

// ---- Writing

// Escapes a text value: backslash, comma, semicolon and line breaks.
std::string Escape(std::string_view text);
// One content line, folded at 75 octets without splitting a UTF-8 sequence, with its CRLF.
std::string ContentLine(std::string_view nameAndParameters, std::string_view value);

}  // namespace tslctl::vcard

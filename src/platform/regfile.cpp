/*
 * Reads .reg text into a registry tree and writes a tree back as .reg text. ParseRegText runs a
 * Parser that takes the text line by line and changes the tree as it goes; a Failure thrown on the
 * way becomes an error message with the file name and line number. FormatRegText and
 * FormatRegSubtree walk the keys depth first and write sections and values in forms the Parser
 * accepts. Lookups are binary searches, so subkeys and values must stay sorted by CompareNames;
 * Add and SetValue insert at the place that keeps this order.
 */
#include "platform/regfile.h"

#include <algorithm>
#include <cstdio>

#include "platform/bstr.h"
#include "platform/text.h"

namespace tsl::registry {
namespace {

// Registry value types as Windows numbers them. Types 1, 2 and 7 hold text and are converted
// between UTF-16LE and UTF-8 in the hex form; other types keep their bytes as listed.
constexpr DWORD kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) { return CompareNames(a, b) == 0; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

template <class Items>
auto LowerBound(Items& items, std::string_view name) {
  return std::lower_bound(items.begin(), items.end(), name,
                          [](const auto& item, std::string_view n) { return CompareNames(item.name, n) < 0; });
}

// LowerBound gives the first item not less than the name, which may be a different, later name, so
// equality is checked as well. Gives null when the name is absent.
template <class Items>
auto FindByName(Items& items, std::string_view name) {
  auto it = LowerBound(items, name);
  return it != items.end() && CompareNames(it->name, name) == 0 ? &*it : nullptr;
}

// A .reg file's lines are padded with spaces and tabs only.
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
std::string_view TrimLeft(std::string_view s) { return tsl::text::TrimLeft(s, IsSpaceOrTab); }
std::string_view Trim(std::string_view s) { return tsl::text::Trim(s, IsSpaceOrTab); }

using tsl::text::HexDigitValue;

// The string types travel through the file's hex form as UTF-16LE and live in memory as UTF-8.
// A byte that is not part of valid UTF-8 (a caller may store any bytes) travels as the unpaired
// surrogate U+DC80 + byte and comes back as that byte, so no text is changed by a write and read.
constexpr char16_t kEscapedByte = 0xDC00;

// Expects an even number of bytes, which Value checks first; an odd last byte would be dropped
// here. Runs of ordinary units are converted together by flush, and escaped units between them
// become single bytes.
std::vector<BYTE> Utf16LeToUtf8(const std::vector<BYTE>& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  std::vector<BYTE> out;
  out.reserve(units.size());
  std::size_t plain = 0;  // units[plain, i) have no escaped byte in them
  const auto flush = [&](std::size_t end) {
    const std::string text = Utf16ToUtf8(std::u16string_view(units).substr(plain, end - plain));
    out.insert(out.end(), text.begin(), text.end());
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    // A low unit that belongs to a surrogate pair must not be taken for an escaped byte. U+1F480
    // is D83D DC80, and its second unit lies in the escape range; skipping both leaves the pair
    // for flush to convert.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;  // a pair
    } else if (u >= kEscapedByte + 0x80 && u <= kEscapedByte + 0xFF) {
      flush(i);
      out.push_back(static_cast<BYTE>(u - kEscapedByte));
      plain = i + 1;
    }
  }
  flush(units.size());
  return out;
}

std::vector<BYTE> Utf8ToUtf16Le(const std::vector<BYTE>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::u16string units;
  units.reserve(text.size());
  std::size_t plain = 0;  // text[plain, i) is well-formed
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8(text, i);
    if (!sequence.ok) {
      units += Utf8ToUtf16(text.substr(plain, i - plain));
      // The bytes of a malformed sequence are escaped one by one: 0xFF becomes the unit 0xDCFF,
      // written below as FF DC. The well-formed text before them has to be added first to keep the
      // order.
      for (std::size_t k = 0; k < sequence.length; ++k) units += static_cast<char16_t>(kEscapedByte + bytes[i + k]);
      plain = i + sequence.length;
    }
    i += sequence.length;
  }
  units += Utf8ToUtf16(text.substr(plain));
  std::vector<BYTE> out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    out.push_back(static_cast<BYTE>(u & 0xFF));
    out.push_back(static_cast<BYTE>(u >> 8));
  }
  return out;
}

// Thrown by the Parser and caught in ParseRegText. It carries no position, because the line number
// is taken from the Parser when it is caught.
struct Failure {
  std::string what;
};

// Holds a view of the text and a reference to the tree, so both must outlive it. Changes reach the
// tree at once and are not undone when a later line fails.
class Parser {
 public:
  Parser(std::string_view text, RegTree& tree) : text_(text), tree_(tree) {}
  int Line() const { return line_; }

  void Run() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    std::string_view line;
    if (!Next(line) || Trim(line) != kRegFileHeader)
      throw Failure{"the first line must be \"" + std::string(kRegFileHeader) + "\""};
    while (Next(line)) {
      line = TrimLeft(line);
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[')
        Section(line);
      else if (line.front() == '"' || line.front() == '@')
        Value(line);
      else
        throw Failure{"expected a [key], a \"value\"=..., or a ; comment"};
    }
  }

 private:
  // Gives the next line without its LF or CRLF. The last line needs no line end, and a final LF
  // adds no empty line. HexList also reads through here, so line_ stays right inside continued
  // lists.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

  void Section(std::string_view line) {
    // Key names may contain ']' and ';': the name ends at the last ']' that only blanks or a
    // comment follow.
    line = Trim(line);
    // A line that ends in ']' closes there. Otherwise the first ']' followed by blanks and a ';'
    // closes the name: in "[HKLM\a]b] ; note" the first ']' is followed by 'b' and is passed over,
    // so the key is "a]b".
    std::size_t close = line.back() == ']' ? line.size() - 1 : std::string_view::npos;
    for (std::size_t at = line.find(']'); close == std::string_view::npos && at != std::string_view::npos;
         at = line.find(']', at + 1)) {
      const std::string_view rest = TrimLeft(line.substr(at + 1));
      if (!rest.empty() && rest.front() == ';') close = at;
    }
    if (close == std::string_view::npos) throw Failure{"the key name must end with ']'"};
    std::string_view name = line.substr(1, close - 1);
    const bool erase = !name.empty() && name.front() == '-';
    if (erase) name.remove_prefix(1);
    RootKey root;
    std::vector<std::string> path;
    if (!ParseKeyPath(name, root, path))
      throw Failure{"\"" + std::string(name) + "\" is not a key of HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT"};
    if (path.size() > kMaxKeyDepth)
      throw Failure{"the key lies " + std::to_string(path.size()) + " levels deep; keys may lie at most " +
                    std::to_string(kMaxKeyDepth) + " levels below their root"};
    RegKey* key = &tree_.Root(root);
    if (erase) {
      if (path.empty()) throw Failure{"a root key cannot be deleted"};
      const std::string last = path.back();
      path.pop_back();
      // The path without its last name leads to the parent; for a key directly below a root it is
      // empty and FindPath returns the root itself. Deleting a key that does not exist is no
      // error.
      if (RegKey* parent = key->FindPath(path)) parent->Remove(last);
      // key_ may point to the removed key or to one below it, so it is cleared. inDeletedKey_ is
      // read only while key_ is null, which is why the next ordinary section need not reset it.
      key_ = nullptr;
      inDeletedKey_ = true;
      return;
    }
    // Missing keys on the way are created, so a section may name a deep key without its parents
    // being listed before it.
    for (const std::string& part : path) key = &key->Add(part);
    key_ = key;
  }

  void Value(std::string_view line) {
    if (!key_)
      throw Failure{inDeletedKey_ ? "a value cannot follow a deleted [-key]" : "a value must follow a [key]"};
    // The name stays empty for '@', the key's default value; a quoted empty name therefore means
    // the same value.
    RegValue value;
    if (line.front() == '@')
      line.remove_prefix(1);
    else
      value.name = Quoted(line);
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=') throw Failure{"expected '=' after the value name"};
    line = TrimLeft(line.substr(1));
    if (!line.empty() && line.front() == '-') {
      ExpectEnd(line.substr(1));
      // Removing a value that is not there is no error, so the result is not looked at.
      key_->RemoveValue(value.name);
      return;
    }
    if (!line.empty() && line.front() == '"') {
      const std::string text = Quoted(line);
      ExpectEnd(line);
      value.type = kRegSz;
      value.data.assign(text.begin(), text.end());
      // Text is stored with its terminating NUL: "ab" becomes the three bytes 61 62 00. The hex
      // forms add no NUL and keep just what they list.
      value.data.push_back(0);
    } else if (StartsWithNoCase(line, "dword:")) {
      line.remove_prefix(6);
      DWORD number = 0;
      std::size_t digits = 0;
      for (; digits < line.size() && HexDigitValue(line[digits]) >= 0; ++digits)
        number = (number << 4) | static_cast<DWORD>(HexDigitValue(line[digits]));
      // Checked after the loop: a ninth digit would already have shifted the first out of the
      // number, so longer input is refused rather than cut.
      if (digits == 0 || digits > 8) throw Failure{"dword: needs 1 to 8 hex digits"};
      ExpectEnd(line.substr(digits));
      value.type = kRegDword;
      // The lowest byte is stored first whatever the host's byte order: dword:1f gives 1f 00 00
      // 00. AppendValue puts the number together in the same order.
      for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<BYTE>(number >> shift));
    } else if (StartsWithNoCase(line, "hex")) {
      line.remove_prefix(3);
      value.type = kRegBinary;
      if (!line.empty() && line.front() == '(') {
        const std::size_t end = line.find(')');
        // `end` is the index of ')' with '(' at 0, so 2 to 9 means 1 to 8 digits; "()" has its ')'
        // at 1 and is refused.
        if (end == std::string_view::npos || end < 2 || end > 9 ||
            !std::all_of(line.begin() + 1, line.begin() + end, [](char c) { return HexDigitValue(c) >= 0; }))
          throw Failure{"hex(...) needs a type of 1 to 8 hex digits"};
        value.type = 0;
        for (std::size_t i = 1; i < end; ++i) value.type = (value.type << 4) | static_cast<DWORD>(HexDigitValue(line[i]));
        line.remove_prefix(end + 1);
      }
      if (line.empty() || line.front() != ':') throw Failure{"expected ':' after hex"};
      value.data = HexList(line.substr(1));
      if (value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz) {
        if (value.data.size() % 2 != 0) throw Failure{"UTF-16 text needs an even number of bytes"};
        value.data = Utf16LeToUtf8(value.data);
      }
    } else {
      throw Failure{"expected \"text\", dword:, hex:, hex(type): or - after '='"};
    }
    key_->SetValue(std::move(value));
  }

  // A quoted name or text with the escapes \\ and \"; consumes it from `line`.
  static std::string Quoted(std::string_view& line) {
    std::string out;
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '"') {
        line.remove_prefix(i + 1);
        return out;
      }
      if (line[i] == '\\') {
        if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"'))
          throw Failure{"only \\\\ and \\\" may follow a backslash in a quoted text"};
        ++i;
      }
      out += line[i];
    }
    throw Failure{"the quoted text has no closing '\"'"};
  }

  static void ExpectEnd(std::string_view rest) {
    rest = TrimLeft(rest);
    if (!rest.empty() && rest.front() != ';') throw Failure{"unexpected text after the value"};
  }

  // Comma-separated hex bytes; a line ending in a backslash continues on the next line.
  std::vector<BYTE> HexList(std::string_view segment) {
    std::vector<BYTE> bytes;
    bool afterComma = false;
    for (;;) {
      segment = Trim(segment.substr(0, segment.find(';')));
      const bool continued = !segment.empty() && segment.back() == '\\';
      if (continued) segment = Trim(segment.substr(0, segment.size() - 1));
      while (!segment.empty()) {
        // Matters at the start of a continuation line: afterComma is kept from the line before, so
        // the comma must stand before the backslash. "01,\" then "02" is accepted, "01\" then
        // ",02" is not.
        if (!bytes.empty() && !afterComma) throw Failure{"expected ',' between hex bytes"};
        std::size_t digits = 0;
        while (digits < segment.size() && HexDigitValue(segment[digits]) >= 0) ++digits;
        if (digits == 0 || digits > 2) {
          const std::string token(Trim(segment.substr(0, segment.find(','))));
          throw Failure{token.empty() ? "a hex byte is missing between ','" : "\"" + token + "\" is not a hex byte"};
        }
        // With two digits the first is the high half: "5a" gives 0x5a. A single digit is the whole
        // byte, so "5" gives 0x05.
        bytes.push_back(static_cast<BYTE>(HexDigitValue(segment[0]) << (digits == 2 ? 4 : 0) |
                                          (digits == 2 ? HexDigitValue(segment[1]) : 0)));
        segment = TrimLeft(segment.substr(digits));
        afterComma = !segment.empty() && segment.front() == ',';
        if (afterComma) segment = TrimLeft(segment.substr(1));
        else if (!segment.empty()) throw Failure{"expected ',' between hex bytes"};
      }
      if (!continued) break;
      if (!Next(segment)) throw Failure{"the file ends inside a continued hex list"};
    }
    if (afterComma) throw Failure{"the hex list ends with ','"};
    return bytes;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 0;
  RegTree& tree_;
  RegKey* key_ = nullptr;
  bool inDeletedKey_ = false;
};

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// Tells whether the text can be written in quotes. It needs one NUL, at the end, since reading
// adds that one back; a CR or LF inside would upset the line splitting in Next. Other text goes
// out as hex(1).
bool IsPlainText(const std::vector<BYTE>& data) {
  if (data.empty() || data.back() != 0) return false;
  return std::none_of(data.begin(), data.end() - 1, [](BYTE b) { return b == 0 || b == '\r' || b == '\n'; });
}

void AppendValue(std::string& out, const RegValue& value) {
  const std::size_t lineStart = out.size();
  if (value.name.empty())
    out += '@';
  else
    AppendQuoted(out, value.name);
  out += '=';
  // Fits the longest output, "hex(ffffffff):" or "dword:" with eight digits: 14 characters and the
  // NUL.
  char buffer[16];
  if (value.type == kRegSz && IsPlainText(value.data)) {
    // The final NUL is left out of the quotes; Value appends it again when the text is read.
    AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
  } else if (value.type == kRegDword && value.data.size() == 4) {
    // The top byte is cast before the shift, as a value of 0x80 or more shifted by 24 would not
    // fit a signed int. A dword whose data is not four bytes long falls through to the hex form.
    const DWORD number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 | static_cast<DWORD>(value.data[3]) << 24;
    std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
    out += buffer;
  } else {
    if (value.type == kRegBinary) {
      out += "hex:";
    } else {
      std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
      out += buffer;
    }
    const bool text = value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz;
    const std::vector<BYTE> bytes = text ? Utf8ToUtf16Le(value.data) : value.data;
    std::size_t column = out.size() - lineStart;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Long lists wrap before column 80 like the platform's own editor writes them.
      if (column + 3 > 78) {
        out += "\\\n  ";
        column = 2;
      }
      std::snprintf(buffer, sizeof buffer, i + 1 < bytes.size() ? "%02x," : "%02x", bytes[i]);
      out += buffer;
      column += i + 1 < bytes.size() ? 3 : 2;
    }
  }
  out += '\n';
}

// fullName is one buffer shared by the whole recursion: each subkey's name is appended for its
// call and cut off again afterwards, so the caller finds it unchanged. Keys without values still
// get a section, or they would be lost on reading.
void AppendKey(std::string& out, std::string& fullName, const RegKey& key, bool withSection) {
  if (withSection) {
    out += "\n[" + fullName + "]\n";
    for (const RegValue& value : key.values) AppendValue(out, value);
  }
  for (const RegKey& subkey : key.subkeys) {
    const std::size_t length = fullName.size();
    fullName += '\\';
    fullName += subkey.name;
    AppendKey(out, fullName, subkey, true);
    fullName.resize(length);
  }
}

}  // namespace

// The order behind the lookups and inserts here: only A-Z are folded to lower case, and a name
// that is the start of another comes first. Bytes compare as unsigned, so those from 0x80 up sort
// after ASCII. Changing this order would make the searches miss entries already stored.
int CompareNames(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(Lower(a[i])), y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

RegKey* RegKey::Find(std::string_view subkey) { return FindByName(subkeys, subkey); }
const RegKey* RegKey::Find(std::string_view subkey) const { return FindByName(subkeys, subkey); }

// Stops with null at the first missing name; an empty path gives this key itself.
RegKey* RegKey::FindPath(const std::vector<std::string>& path) {
  RegKey* key = this;
  for (std::size_t i = 0; key && i < path.size(); ++i) key = key->Find(path[i]);
  return key;
}

const RegKey* RegKey::FindPath(const std::vector<std::string>& path) const {
  // The cast only reuses the walk above, which changes nothing.
  return const_cast<RegKey*>(this)->FindPath(path);
}

// Returns the existing key when the name differs only in case, keeping its first spelling.
// Otherwise an empty key is inserted at its sorted place.
RegKey& RegKey::Add(std::string_view subkey) {
  auto it = LowerBound(subkeys, subkey);
  if (it != subkeys.end() && CompareNames(it->name, subkey) == 0) return *it;
  return *subkeys.insert(it, RegKey{std::string(subkey), {}, {}});
}

bool RegKey::Remove(std::string_view subkey) {
  auto it = LowerBound(subkeys, subkey);
  if (it == subkeys.end() || CompareNames(it->name, subkey) != 0) return false;
  subkeys.erase(it);
  return true;
}

const RegValue* RegKey::FindValue(std::string_view value) const { return FindByName(values, value); }

// Replaces type and data but keeps the stored name: setting "PATH" over "Path" leaves "Path". The
// last of several lines for one value therefore wins.
void RegKey::SetValue(RegValue value) {
  auto it = LowerBound(values, value.name);
  if (it != values.end() && CompareNames(it->name, value.name) == 0) {
    it->type = value.type;
    it->data = std::move(value.data);
  } else {
    values.insert(it, std::move(value));
  }
}

bool RegKey::RemoveValue(std::string_view value) {
  auto it = LowerBound(values, value);
  if (it == values.end() || CompareNames(it->name, value) != 0) return false;
  values.erase(it);
  return true;
}

// Accepts the long and short root names in any case; a root alone gives an empty list. An empty
// part is refused, so "HKLM\" and "HKLM\\a" fail. After a failure `names` may hold the parts read
// so far.
bool ParseKeyPath(std::string_view keyPath, RootKey& root, std::vector<std::string>& names) {
  names.clear();
  const std::size_t slash = keyPath.find('\\');
  const std::string_view rootName = keyPath.substr(0, slash);
  if (EqualNoCase(rootName, "HKEY_LOCAL_MACHINE") || EqualNoCase(rootName, "HKLM"))
    root = RootKey::LocalMachine;
  else if (EqualNoCase(rootName, "HKEY_CLASSES_ROOT") || EqualNoCase(rootName, "HKCR"))
    root = RootKey::ClassesRoot;
  else
    return false;
  if (slash == std::string_view::npos) return true;
  for (std::string_view rest = keyPath.substr(slash + 1);;) {
    const std::size_t next = rest.find('\\');
    const std::string_view name = rest.substr(0, next);
    if (name.empty()) return false;
    names.emplace_back(name);
    if (next == std::string_view::npos) return true;
    rest.remove_prefix(next + 1);
  }
}

// On failure the tree keeps the changes made before the failing line, and `error` is set; on
// success `error` is left alone.
bool ParseRegText(std::string_view text, std::string_view fileName, RegTree& tree, std::string& error) {
  Parser parser(text, tree);
  try {
    parser.Run();
    return true;
  } catch (const Failure& failure) {
    // Empty text fails before a line has been counted, so the number is raised from 0 to 1.
    error = std::string(fileName) + ", line " + std::to_string(std::max(parser.Line(), 1)) + ": " + failure.what;
    return false;
  }
}

std::string FormatRegText(const RegTree& tree) {
  std::string out(kRegFileHeader);
  out += '\n';
  for (const RegKey& root : tree.roots) {
    std::string fullName = root.name;
    // A root without values gets no section of its own, but its subkeys are still written.
    AppendKey(out, fullName, root, !root.values.empty());
  }
  return out;
}

// fullName must be the key's full path from its root, since it is written as given and extended
// for the subkeys. The key's own section is written even when it has no values.
std::string FormatRegSubtree(std::string_view fullName, const RegKey& key) {
  std::string out(kRegFileHeader);
  out += '\n';
  std::string name(fullName);
  AppendKey(out, name, key, true);
  return out;
}

}  // namespace tsl::registry

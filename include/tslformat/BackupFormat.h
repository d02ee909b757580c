// The backup file format, for the engine and its clients alike: UTF-16LE text behind a byte-order
// mark, one record per line, a record being its PIT and PIT name followed by a (PIT, value text)
// pair per value, all separated by TAB. Texts escape their line breaks and TABs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tslformat {

inline constexpr char16_t kByteOrderMark = 0xFEFF;
inline constexpr char16_t kFieldSeparator = u'\t';
inline constexpr char16_t kArraySeparator = u',';

// A file that is not in the format, or a file that cannot be read or written; the message names
// the file and, for a bad line, its number.
class CFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- Fields and values

// The standard decimal conversion: blanks, a sign and the digits that follow; anything after
// them is ignored, no digits read as 0, and a value beyond 32 bits is held at the limit.
std::int32_t DecimalValue(std::u16string_view text);
// Digits with an optional leading minus: what a number value is written as.
bool IsPlainNumber(std::u16string_view text);
std::u16string Decimal(long long value);
void AppendDecimal(std::u16string& text, long long value);

// The first place of `unit` in text at `from` or after it, or npos; eight units are compared at a
// time where the processor can, as every field of a line is searched for its end.
std::size_t FindUnit(std::u16string_view text, char16_t unit, std::size_t from = 0) noexcept;

// The field that starts at `pos`; pos then stands after its separator, or at the end of the line.
std::u16string_view TakeField(std::u16string_view line, std::size_t& pos);
// The PIT of the field at `pos` when one follows there (a positive number ended by a TAB), and
// pos after it; otherwise -1 and pos unchanged.
int TakePit(std::u16string_view line, std::size_t& pos);

std::u16string EscapeText(std::u16string_view text);
void AppendEscapedText(std::u16string& escaped, std::u16string_view text);
std::u16string UnescapeText(std::u16string_view text);
// The same into `plain`, which is cleared first; for a reader that reuses one buffer.
void UnescapeTextInto(std::u16string_view text, std::u16string& plain);

// A date value to the minute, as written ("2024-05-10T09:00").
struct DateTime {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0;
  bool operator==(const DateTime&) const = default;
};
std::u16string FormatDate(const DateTime& date);
// The written form only; none for anything else or an impossible date.
std::optional<DateTime> ParseDate(std::u16string_view text);

std::u16string FormatBool(bool value);
// "TRUE" in any case is true, anything else false.
bool ParseBool(std::u16string_view text);

// ---- Records

struct Value {
  int pit = 0;
  std::u16string text;  // as written, escapes and all
};

struct Record {
  int pit = 0;
  std::string name;  // the PIT name, ASCII
  std::vector<Value> values;

  // The written text of the first value of `pit`, if any.
  const std::u16string* Find(int pit) const;
  // Its text unescaped, or `fallback`.
  std::u16string Text(int pit, std::u16string_view fallback = {}) const;
  void Add(int pit, std::u16string text) { values.push_back({pit, std::move(text)}); }
  void AddText(int pit, std::u16string_view plain) { Add(pit, EscapeText(plain)); }
};

// One line; none when it does not start with a PIT.
std::optional<Record> ParseRecord(std::u16string_view line);
std::u16string FormatRecord(const Record& record);

// ---- Files

// The records of a backup file. Throws CFormatError naming the file (and line) when it cannot be
// read or is not a backup file.
std::vector<Record> ReadBackupFile(const std::filesystem::path& path);
// The file's bytes: the byte-order mark and every record on a line of its own, CR LF ended.
std::string EncodeBackupFile(const std::vector<Record>& records);

// Writes `bytes` to `path` through a new file beside it (CreateTemporaryBeside) that is forced to
// the disk and renamed over it, so that a reader sees the old file or the whole new one. The file
// gets exactly `mode`, whatever the umask. A symbolic link at `path` is replaced by the file, never
// written through. Throws CFormatError naming the file and the reason; the temporary file is then
// gone.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms mode);

// ---- Opening files safely

// A file opened for reading, or why it was not. `refusal` says what the file is when it opened
// but is not a regular file ("a FIFO", "a device", "a directory", "a socket") or is a symbolic
// link; `error` is then ELOOP for a link, EISDIR for a directory and EACCES for the others.
struct OpenedFile {
  int fd = -1;
  int error = 0;
  std::string_view refusal;
  // "it is a FIFO", or the system's text for the error.
  std::string Reason() const;
};

// Opens `path` for reading only when it is a regular file itself: a symbolic link in its place
// is refused, and so are a FIFO, a device, a socket and a directory, before anything is read
// from them and without waiting on a FIFO. Every check is made on the opened descriptor, so
// nothing can be swapped in between. The descriptor is blocking and close-on-exec; the caller
// closes it.
OpenedFile OpenRegularFile(const std::filesystem::path& path);

// A new empty file for writing, made beside the file it will replace.
struct TemporaryFile {
  int fd = -1;
  int error = 0;  // errno when fd is -1
  std::filesystem::path path;
};

// Creates a new file in `target`'s folder under a name no one can guess or has taken:
// "." + the target's name + ".~" + 16 random hex digits. It is created exclusively and never
// through a link, and gets exactly `mode` whatever the umask. The caller closes the descriptor
// and renames or removes the file.
TemporaryFile CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::perms mode);

// Whether a file name is one a writer gives its file before the rename: CreateTemporaryBeside's
// names, and the names older versions used ("NAME.~" + 8 hex digits, "." + NAME + "." + a
// process id). What a writer killed part-way leaves behind is named so.
bool IsTemporaryFileName(std::string_view name);

}  // namespace tslformat

#include "tslformat/BackupFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace tslformat {

namespace {

// Space and the five controls from TAB to CR, the set C's isspace accepts in the "C" locale.
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A date field of exactly `width` digits.
std::optional<int> Digits(std::u16string_view text, std::size_t at, std::size_t width) {
  if (at + width > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Closes the descriptor it holds.
struct Descriptor {
  int fd;
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd); }
};

// Low byte first, whatever the machine's own byte order: 0x0041 becomes 41 00.
void AppendUnit(std::string& bytes, char16_t unit) {
  bytes += static_cast<char>(unit & 0xFF);
  bytes += static_cast<char>(unit >> 8);
}

}  // namespace

// Reads like atoi but saturates: leading blanks, one optional sign, then digits up to the first
// other character. "-12x" gives -12, and text without digits gives 0.
std::int32_t DecimalValue(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == u'-';
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  long long value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + (text[at] - u'0');
    // Stopping just past INT_MAX + 1 keeps long digit strings from overflowing the long long, yet
    // lets -2147483648 through exactly; the clamps below handle the rest.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

// Stricter than DecimalValue: "-5" passes, while "+5", "-", " 5" and empty text do not. Length is
// not limited, so a text that passes may still saturate there.
bool IsPlainNumber(std::u16string_view text) {
  const std::u16string_view digits = !text.empty() && text[0] == u'-' ? text.substr(1) : text;
  if (digits.empty()) return false;
  for (char16_t c : digits)
    if (!IsDigit(c)) return false;
  return true;
}

std::u16string Decimal(long long value) {
  std::u16string text;
  AppendDecimal(text, value);
  return text;
}

void AppendDecimal(std::u16string& text, long long value) {
  // The longest result, -9223372036854775808, takes 20 units. Digits are filled in from the end
  // backwards, because the division yields the lowest one first.
  char16_t digits[24];
  char16_t* const end = digits + std::size(digits);
  char16_t* first = end;
  // The magnitude as unsigned, so that the most negative value has one too.
  unsigned long long rest = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // The body runs before the test so that 0 still gives one digit.
  do {
    *--first = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--first = u'-';
  text.append(first, static_cast<std::size_t>(end - first));
}

// Returns an index into the whole text, not one relative to from; a from at or past the end finds
// nothing.
std::size_t FindUnit(std::u16string_view text, char16_t unit, std::size_t from) noexcept {
  const char16_t* const data = text.data();
  const std::size_t size = text.size();
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  // Testing at < size first matters: with a from past the end, the unsigned size - at would wrap
  // to a huge number and the load would read outside the text.
  for (; at < size && size - at >= 8; at += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    // Two mask bits per unit that matches, the first of them at twice its index.
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
    // A match at index 3 sets bits 6 and 7; the lowest set bit, 6, halved gives 3 again.
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; at < size; ++at)
    if (data[at] == unit) return at;
  return std::u16string_view::npos;
}

// Returns a view into line, so line must outlive it. In "7<TAB>Name<TAB>12" a pos of 2 gives
// "Name" and moves pos to 7. The last field leaves pos at the end, where further calls give empty
// fields.
std::u16string_view TakeField(std::u16string_view line, std::size_t& pos) {
  const std::u16string_view rest = line.substr(std::min(pos, line.size()));
  const std::size_t tab = FindUnit(rest, kFieldSeparator);
  if (tab == std::u16string_view::npos) {
    pos = line.size();
    return rest;
  }
  pos += tab + 1;
  return rest.substr(0, tab);
}

// Returns the number and moves pos past its TAB, or returns -1 and leaves pos alone when the field
// is empty, has no TAB after it or is below 1.
int TakePit(std::u16string_view line, std::size_t& pos) {
  // The common field, a few plain digits and a TAB, is read in one pass.
  constexpr std::size_t kSafeDigits = 9;  // cannot overflow
  std::size_t at = pos;
  int digits = 0;
  while (at < line.size() && at - pos < kSafeDigits && IsDigit(line[at])) digits = digits * 10 + (line[at++] - u'0');
  // Anything else, such as a sign, leading blanks or a tenth digit, falls through to the slower
  // path, which saturates instead of overflowing.
  if (at > pos && at < line.size() && line[at] == kFieldSeparator) {
    if (digits < 1) return -1;
    pos = at + 1;
    return digits;
  }
  const std::u16string_view rest = line.substr(std::min(pos, line.size()));
  const std::size_t tab = rest.find(kFieldSeparator);
  if (tab == std::u16string_view::npos || tab == 0) return -1;
  const std::int32_t pit = DecimalValue(rest.substr(0, tab));
  if (pit < 1) return -1;
  pos += tab + 1;
  return pit;
}

std::u16string EscapeText(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  AppendEscapedText(escaped, text);
  return escaped;
}

void AppendEscapedText(std::u16string& escaped, std::u16string_view text) {
  // Runs without a break or TAB, nearly every text whole, are appended at once.
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char16_t c = text[at];
    // The first comparison settles all ordinary characters at once, since the three escaped ones
    // lie at or below CR.
    if (c > u'\r' || (c != u'\n' && c != u'\r' && c != u'\t')) continue;
    escaped.append(text.substr(from, at - from));
    escaped += c == u'\n' ? u"\\n" : c == u'\r' ? u"\\r" : u"\\t";
    from = at + 1;
  }
  escaped.append(text.substr(from));
}

std::u16string UnescapeText(std::u16string_view text) {
  std::u16string plain;
  UnescapeTextInto(text, plain);
  return plain;
}

// The output is cleared before the input is read, so text must not be a view of plain. Reusing one
// string across calls saves allocations.
void UnescapeTextInto(std::u16string_view text, std::u16string& plain) {
  plain.clear();
  std::size_t slash = FindUnit(text, u'\\');
  if (slash == std::u16string_view::npos) {
    plain.assign(text);
    return;
  }
  plain.reserve(text.size());
  // An escape is a backslash and a letter, so no two overlap and one pass undoes them all.
  std::size_t from = 0;
  for (; slash != std::u16string_view::npos; slash = FindUnit(text, u'\\', from)) {
    plain.append(text.substr(from, slash - from));
    // A backslash at the very end sees a NUL here, matches no escape and is kept.
    const char16_t next = slash + 1 < text.size() ? text[slash + 1] : u'\0';
    const char16_t plainUnit = next == u'n' ? u'\n' : next == u'r' ? u'\r' : next == u't' ? u'\t' : u'\0';
    if (plainUnit) {
      plain += plainUnit;
      from = slash + 2;
    } else {
      // Only the backslash is consumed, so the unit after it is looked at afresh: two backslashes
      // and an n give one backslash and a line feed.
      plain += u'\\';
      from = slash + 1;
    }
  }
  plain.append(text.substr(from));
}

std::u16string FormatDate(const DateTime& date) {
  char text[40];
  // The year as its digits: 100 is "100", as the engine has always written it.
  std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d", date.year, date.month, date.day, date.hour,
                date.minute);
  return std::u16string(text, text + std::strlen(text));
}

std::optional<DateTime> ParseDate(std::u16string_view text) {
  const std::size_t dash = text.find(u'-');
  // The year may have one to four digits, so the position of the first dash fixes where the other
  // fields lie.
  if (dash == 0 || dash == std::u16string_view::npos || dash > 4) return std::nullopt;
  const std::u16string_view rest = text.substr(dash);  // "-MM-DDTHH:MM"
  if (rest.size() != 12 || rest[3] != u'-' || rest[6] != u'T' || rest[9] != u':') return std::nullopt;
  const auto year = Digits(text, 0, dash), month = Digits(rest, 1, 2), day = Digits(rest, 4, 2),
             hour = Digits(rest, 7, 2), minute = Digits(rest, 10, 2);
  if (!year || !month || !day || !hour || !minute) return std::nullopt;
  // The month is checked before DaysInMonth uses it as an array index. 2000-02-29 passes,
  // 1900-02-29 does not.
  if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 || *minute > 59)
    return std::nullopt;
  return DateTime{*year, *month, *day, *hour, *minute};
}

std::u16string FormatBool(bool value) { return value ? u"TRUE" : u"FALSE"; }

// Setting bit 0x20 folds ASCII case, so "True" and "TRUE" both count. Other text, "1" included, is
// false rather than an error.
bool ParseBool(std::u16string_view text) {
  return text.size() == 4 && (text[0] | 0x20) == u't' && (text[1] | 0x20) == u'r' && (text[2] | 0x20) == u'u' &&
         (text[3] | 0x20) == u'e';
}

// The first of several values with the same PIT wins. The pointer leads into this record, still
// escaped, and dies when values is changed.
const std::u16string* Record::Find(int wanted) const {
  for (const Value& value : values)
    if (value.pit == wanted) return &value.text;
  return nullptr;
}

// The fallback is returned as given, without unescaping, and only when the PIT is absent; a value
// that is present but empty gives empty text.
std::u16string Record::Text(int wanted, std::u16string_view fallback) const {
  const std::u16string* text = Find(wanted);
  return text ? UnescapeText(*text) : std::u16string(fallback);
}

std::optional<Record> ParseRecord(std::u16string_view line) {
  std::size_t pos = 0;
  Record record;
  record.pit = TakePit(line, pos);
  if (record.pit < 0) return std::nullopt;
  for (const char16_t c : TakeField(line, pos)) record.name += c < 0x80 ? static_cast<char>(c) : '?';
  // Pairs are read until a field is no valid PIT, which the end of the line also brings about;
  // whatever follows such a field is dropped without an error.
  for (int pit = TakePit(line, pos); pit != -1; pit = TakePit(line, pos))
    record.values.push_back({pit, std::u16string(TakeField(line, pos))});
  return record;
}

// Values are written as they stand: a raw TAB or line break in one would split the field or the
// line on reading.
std::u16string FormatRecord(const Record& record) {
  std::u16string line = Decimal(record.pit);
  line += kFieldSeparator;
  line.append(record.name.begin(), record.name.end());
  for (const Value& value : record.values) {
    line += kFieldSeparator;
    line += Decimal(value.pit);
    line += kFieldSeparator;
    line += value.text;
  }
  return line;
}

std::vector<Record> ReadBackupFile(const fs::path& path) {
  const OpenedFile opened = OpenRegularFile(path);
  if (opened.fd < 0) throw CFormatError("cannot read " + path.string() + ": " + opened.Reason());
  const Descriptor in(opened.fd);
  std::vector<Record> records;
  std::u16string line;
  std::size_t number = 1;
  const auto finish = [&] {
    if (!line.empty()) {
      std::optional<Record> record = ParseRecord(line);
      if (!record) throw CFormatError(path.string() + ":" + std::to_string(number) + ": the line does not start with a PIT");
      records.push_back(std::move(*record));
    }
    line.clear();
    ++number;
  };
  // Read a block at a time, so that only the line being read is held, never the whole file too.
  unsigned char block[1 << 16];
  std::size_t held = 0;  // an odd byte carried from the block before
  bool marked = false;
  for (;;) {
    const ssize_t n = ::read(in.fd, block + held, sizeof block - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CFormatError("cannot read " + path.string() + ": " + std::strerror(errno));
    const std::size_t size = held + static_cast<std::size_t>(n);
    std::size_t at = 0;
    if (!marked) {
      if (size < 2 && n > 0) {
        held = size;
        continue;
      }
      if (size < 2 || static_cast<char16_t>(block[0] | (block[1] << 8)) != kByteOrderMark)
        throw CFormatError(path.string() + " is no backup file: it lacks the UTF-16 byte-order mark");
      marked = true;
      at = 2;
    }
    for (; at + 1 < size; at += 2) {
      const auto c = static_cast<char16_t>(block[at] | (block[at + 1] << 8));
      if (c == u'\n') {
        finish();
      } else if (c != u'\r') {
        line += c;
      }
    }
    held = size - at;
    if (held) block[0] = block[at];
    if (n == 0) break;
  }
  finish();
  return records;
}

std::string EncodeBackupFile(const std::vector<Record>& records) {
  std::string bytes;
  AppendUnit(bytes, kByteOrderMark);
  for (const Record& record : records) {
    for (const char16_t c : FormatRecord(record)) AppendUnit(bytes, c);
    AppendUnit(bytes, u'\r');
    AppendUnit(bytes, u'\n');
  }
  return bytes;
}

std::string OpenedFile::Reason() const {
  if (!refusal.empty()) return "it is " + std::string(refusal);
  return std::strerror(error);
}

OpenedFile OpenRegularFile(const fs::path& path) {
  OpenedFile opened;
  // Non-blocking, so that opening a FIFO does not wait for a writer; cleared once it is known
  // to be a regular file.
  // O_NOCTTY: a terminal device planted under the file's name never becomes the run's terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    opened.error = errno;
    if (opened.error == ELOOP) opened.refusal = "a symbolic link";
    return opened;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    opened.error = errno;
    ::close(fd);
    return opened;
  }
  if (!S_ISREG(st.st_mode)) {
    opened.refusal = S_ISFIFO(st.st_mode)  ? "a FIFO"
                     : S_ISDIR(st.st_mode) ? "a directory"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : "a device";
    opened.error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    ::close(fd);
    return opened;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    opened.error = errno;
    ::close(fd);
    return opened;
  }
  opened.fd = fd;
  return opened;
}

TemporaryFile CreateTemporaryBeside(const fs::path& target, fs::perms mode) {
  TemporaryFile made;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = "." + target.filename().string() + ".~";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned long long suffix = (static_cast<unsigned long long>(random()) << 32) | random();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", suffix);
    made.path = folder / (prefix + hex);
    // The creation mode is only a start: the umask cuts it, fchmod then sets it exactly.
    const int fd = ::open(made.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
      made.error = errno;
      if (made.error == EEXIST) continue;
      break;
    }
    if (::fchmod(fd, static_cast<mode_t>(mode & fs::perms::mask)) != 0) {
      made.error = errno;
      ::close(fd);
      ::unlink(made.path.c_str());
      break;
    }
    made.fd = fd;
    made.error = 0;
    return made;
  }
  made.path.clear();
  return made;
}

bool IsTemporaryFileName(std::string_view name) {
  const auto hexTail = [&](std::size_t digits) {
    if (name.size() < digits + 2 || name.substr(name.size() - digits - 2, 2) != ".~") return false;
    return std::all_of(name.end() - static_cast<std::ptrdiff_t>(digits), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  // ".NAME.~" and 16 hex digits; "NAME.~" and 8.
  if (name.size() > 19 && name.front() == '.' && hexTail(16)) return true;
  if (name.size() > 10 && hexTail(8)) return true;
  // "." + NAME + "." + a process id.
  const std::size_t dot = name.rfind('.');
  return name.size() > 3 && name.front() == '.' && dot != std::string_view::npos && dot > 1 && dot + 1 < name.size() &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes, fs::perms mode) {
  TemporaryFile temporary = CreateTemporaryBeside(path, mode);
  if (temporary.fd < 0)
    throw CFormatError("cannot write " + path.string() + ": cannot create a file beside it: " +
                       std::strerror(temporary.error));
  int error = 0;
  for (std::size_t done = 0; done < bytes.size() && error == 0;) {
    const ssize_t n = ::write(temporary.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : ENOSPC;
    else done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(temporary.fd) != 0) error = errno;
  if (::close(temporary.fd) != 0 && error == 0) error = errno;
  // rename replaces whatever the name is, a symbolic link included, and never writes through it.
  if (error == 0 && ::rename(temporary.path.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.path.c_str());
    throw CFormatError("cannot write " + path.string() + ": " + std::strerror(error));
  }
}

}  // namespace tslformat

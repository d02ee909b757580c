/*
 * Implements the string operations on one std::string, s_, counting in bytes. Positions and
 * lengths arrive as int and mostly pass through Clamp, so values out of range are cut to fit
 * instead of making std::string throw. Null text arguments are mostly treated as empty. The
 * extracting methods return new strings, while the editing ones change s_ and return a count, the
 * new length or the string itself for chaining. Case handling covers ASCII letters only, whatever
 * the locale.
 */
#include "platform/cstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Cuts a value to 0..max: with a max of 5, -3 gives 0 and 9 gives 5.
std::size_t Clamp(int value, std::size_t max) {
  return value < 0 ? 0 : std::min(static_cast<std::size_t>(value), max);
}

// Formats twice, first to measure and then to write. The first pass uses up its va_list, so it
// works on a copy. A formatting error or an empty result leaves `s` as it was.
void AppendV(std::string& s, const char* format, std::va_list args) {
  std::va_list probe;
  va_copy(probe, args);
  int n = std::vsnprintf(nullptr, 0, format, probe);
  va_end(probe);
  if (n <= 0) return;
  std::size_t old = s.size();
  // vsnprintf also writes a terminator, so one extra byte is made and cut off afterwards: "ab"
  // plus "123" grows to 6 bytes, then shrinks to 5.
  s.resize(old + static_cast<std::size_t>(n) + 1);
  std::vsnprintf(s.data() + old, static_cast<std::size_t>(n) + 1, format, args);
  s.resize(old + static_cast<std::size_t>(n));
}

}  // namespace

// Copies exactly `count` bytes, zero bytes included, so that many must be readable. Null text or a
// count of 0 or less gives an empty string.
CString::CString(const char* text, int count)
    : s_(text && count > 0 ? std::string(text, static_cast<std::size_t>(count)) : std::string()) {}

void CString::Format(const char* format, ...) {
  std::string result;
  std::va_list args;
  va_start(args, format);
  AppendV(result, format, args);
  va_end(args);
  s_ = std::move(result);  // the arguments may point into this string
}

void CString::AppendFormat(const char* format, ...) {
  // Works on a copy because an argument may point into s_, which growing could reallocate.
  std::string result = s_;
  std::va_list args;
  va_start(args, format);
  AppendV(result, format, args);
  va_end(args);
  s_ = std::move(result);
}

// Stops at the first zero byte, even if s_ holds more after it.
int CString::Compare(const char* other) const noexcept { return std::strcmp(s_.c_str(), other ? other : ""); }

int CString::CompareNoCase(const char* other) const noexcept {
  const char* a = s_.c_str();
  const char* b = other ? other : "";
  for (;; ++a, ++b) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is signed.
    auto ca = static_cast<unsigned char>(AsciiLower(*a));
    auto cb = static_cast<unsigned char>(AsciiLower(*b));
    // A shorter string meets its terminator first and sorts lower: "ab" against "ABC" compares 0
    // with 'c' and gives -1.
    if (ca != cb || ca == 0) return ca < cb ? -1 : ca > cb ? 1 : 0;
  }
}

int CString::Find(char ch, int start) const noexcept {
  if (start > GetLength()) return -1;
  std::size_t pos = s_.find(ch, Clamp(start, s_.size()));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const noexcept {
  // A start equal to the length is allowed, and an empty `sub` is then found right there. A
  // negative start searches from 0.
  if (start > GetLength() || !sub) return -1;
  std::size_t pos = s_.find(sub, Clamp(start, s_.size()));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const noexcept {
  std::size_t pos = s_.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* chars) const noexcept {
  std::size_t pos = s_.find_first_of(chars ? chars : "");
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int count) const { return CString(s_.substr(0, Clamp(count, s_.size()))); }

CString CString::Mid(int first) const { return CString(s_.substr(Clamp(first, s_.size()))); }

CString CString::Mid(int first, int count) const {
  std::size_t from = Clamp(first, s_.size());
  // The count is limited to what follows `from`: Mid(4, 10) of "abcdef" gives "ef".
  return CString(s_.substr(from, Clamp(count, s_.size() - from)));
}

CString CString::Right(int count) const {
  std::size_t n = Clamp(count, s_.size());
  return CString(s_.substr(s_.size() - n));
}

CString CString::SpanIncluding(const char* chars) const {
  std::size_t n = s_.find_first_not_of(chars ? chars : "");
  // When every character belongs to the set, n is npos and substr takes the whole string. A null
  // set gives an empty result here, but the whole string in SpanExcluding.
  return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(const char* chars) const {
  std::size_t n = s_.find_first_of(chars ? chars : "");
  return CString(s_.substr(0, n));
}

int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  for (char& c : s_) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

int CString::Replace(const char* oldText, const char* newText) {
  // An empty search text would match everywhere without advancing, so it is refused.
  if (!oldText || !*oldText) return 0;
  std::string_view from(oldText);
  std::string_view to(newText ? newText : "");
  std::string result;
  int count = 0;
  std::size_t pos = 0;
  // The search resumes after each hit in the old text, so inserted text is never searched:
  // replacing "a" by "aa" in "aaa" gives six letters and a count of 3. Building a separate result
  // also lets both arguments point into s_.
  for (std::size_t hit; (hit = s_.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    result.append(s_, pos, hit - pos).append(to);
    ++count;
  }
  if (count > 0) s_ = std::move(result.append(s_, pos));
  return count;
}

int CString::Remove(char ch) {
  auto end = std::remove(s_.begin(), s_.end(), ch);
  // Counted before the erase, which invalidates `end`.
  int count = static_cast<int>(s_.end() - end);
  s_.erase(end, s_.end());
  return count;
}

int CString::Insert(int index, char ch) {
  // A negative index inserts at the front, one past the end appends.
  s_.insert(Clamp(index, s_.size()), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  s_.insert(Clamp(index, s_.size()), text ? text : "");
  return GetLength();
}

int CString::Delete(int index, int count) {
  std::size_t from = Clamp(index, s_.size());
  s_.erase(from, Clamp(count, s_.size() - from));
  return GetLength();
}

CString& CString::MakeUpper() {
  std::transform(s_.begin(), s_.end(), s_.begin(), AsciiUpper);
  return *this;
}

CString& CString::MakeLower() {
  std::transform(s_.begin(), s_.end(), s_.begin(), AsciiLower);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

// The right end goes first, leaving TrimLeft fewer characters to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }
CString& CString::TrimLeft() { return TrimLeft(kBlanks); }
CString& CString::TrimLeft(char ch) {
  // If nothing but `ch` is there, the search gives npos, and the minimum turns it into the full
  // length, so all is erased.
  s_.erase(0, std::min(s_.find_first_not_of(ch), s_.size()));
  return *this;
}
CString& CString::TrimRight() { return TrimRight(kBlanks); }
CString& CString::TrimRight(char ch) {
  std::size_t last = s_.find_last_not_of(ch);
  // For "ab" followed by two trimmed characters, `last` is 1 and the erase starts at 2; npos means
  // that nothing is kept.
  s_.erase(last == std::string::npos ? 0 : last + 1);
  return *this;
}

CString& CString::TrimLeft(const char* chars) {
  // With a null or empty set the first character already fails to match, so nothing is erased.
  s_.erase(0, std::min(s_.find_first_not_of(chars ? chars : ""), s_.size()));
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  std::size_t last = s_.find_last_not_of(chars ? chars : "");
  s_.erase(last == std::string::npos ? 0 : last + 1);
  return *this;
}

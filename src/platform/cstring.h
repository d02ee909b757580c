// CString: the class library's narrow string, here UTF-8 text held in a std::string. Positions
// and lengths are in bytes (chars), as the class library counts them in a narrow build. Out of
// range arguments are clamped as the class library does rather than failing.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

using LPCSTR = const char*;
using LPSTR = char*;

class CString {
 public:
  CString() = default;
  CString(const char* text) : s_(text ? text : "") {}  // a null pointer gives the empty string
  CString(const char* text, int count);
  CString(std::string text) noexcept : s_(std::move(text)) {}
  CString(std::string_view text) : s_(text) {}
  explicit CString(char ch, int repeat = 1) : s_(repeat > 0 ? repeat : 0, ch) {}

  const std::string& str() const noexcept { return s_; }
  const char* GetString() const noexcept { return s_.c_str(); }
  operator LPCSTR() const noexcept { return s_.c_str(); }

  int GetLength() const noexcept { return static_cast<int>(s_.size()); }
  bool IsEmpty() const noexcept { return s_.empty(); }
  void Empty() noexcept { s_.clear(); }
  char GetAt(int index) const { return s_.at(static_cast<std::size_t>(index)); }
  void SetAt(int index, char ch) { s_.at(static_cast<std::size_t>(index)) = ch; }
  char operator[](int index) const { return GetAt(index); }

  // printf-style formatting of any length; Format replaces the content, AppendFormat appends.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  CString& operator+=(const CString& other) { s_ += other.s_; return *this; }
  CString& operator+=(const char* text) { s_ += text ? text : ""; return *this; }
  CString& operator+=(char ch) { s_ += ch; return *this; }
  friend CString operator+(CString a, const CString& b) { return a += b; }
  friend CString operator+(CString a, const char* b) { return a += b; }
  friend CString operator+(const char* a, const CString& b) { return CString(a) += b; }
  friend CString operator+(CString a, char b) { return a += b; }
  friend CString operator+(char a, const CString& b) { return CString(a) += b; }

  // strcmp-like: negative, 0 or positive. CompareNoCase folds ASCII letters only.
  int Compare(const char* other) const noexcept;
  int CompareNoCase(const char* other) const noexcept;

  friend bool operator==(const CString& a, const CString& b) noexcept { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) noexcept { return a.Compare(b) == 0; }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) noexcept { return a.s_ <=> b.s_; }
  friend std::strong_ordering operator<=>(const CString& a, const char* b) noexcept { return a.Compare(b) <=> 0; }

  // Index of the first match at or after start, -1 when there is none or start is past the end.
  int Find(char ch, int start = 0) const noexcept;
  int Find(const char* sub, int start = 0) const noexcept;
  int ReverseFind(char ch) const noexcept;
  int FindOneOf(const char* chars) const noexcept;

  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* chars) const;
  CString SpanExcluding(const char* chars) const;

  // Each returns the number of replacements or removals made.
  int Replace(char oldCh, char newCh);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  // Each returns the new length.
  int Insert(int index, char ch);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  // Without an argument these remove blanks (space, tab, CR, LF, VT, FF).
  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(const char* chars);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* chars);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* chars);

 private:
  std::string s_;
};

template <>
struct std::hash<CString> {
  std::size_t operator()(const CString& s) const noexcept { return std::hash<std::string>{}(s.str()); }
};

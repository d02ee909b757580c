#include "items/CsvFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <type_traits>

#include "items/FileLoadListener.h"
#include "items/ObjectPhoneItem.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/TextFile.h"
#include "platform/exceptions.h"
#include "platform/text.h"
#include "tslformat/BackupFormat.h"

namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;
constexpr VARTYPE kShortArray = VT_ARRAY | VT_I2;

using tsl::text::IsCSpace;
using Cursor = tsl::text::TextCursor<char16_t>;

using tslformat::Decimal;
using tslformat::DecimalValue;
using tslformat::IsPlainNumber;

// Makes each byte one UTF-16 unit, which is right for ASCII only.
std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Writes the count first and then the elements, the layout ParseArray expects: the two elements 7
// and 8 become "2,7,8", an empty array "0".
template <class Element>
std::u16string FormatArray(const SAFEARRAY& array) {
  std::u16string text = Decimal(array.Count());
  for (LONG index = array.LBound(), last = array.LBound() + static_cast<LONG>(array.Count()); index < last; ++index) {
    Element element{};
    SafeArrayGetElement(&array, &index, &element);
    text += u',';
    text += Decimal(element);
  }
  return text;
}

}  // namespace

CCsvFile::CCsvFile(CTextFile& file, int rootPit, IFileLoadListener* listener)
    : listener(listener), file(file), rootPit(rootPit), soundFiles(file.GetFileName()) {}

// The first item with the root PIT becomes the root, and a nested item of the same PIT does not
// replace it. Everything entered from then on counts as inside, until LeaveObject is called with
// that very item.
bool CCsvFile::EnterObject(CPhoneItem& item) {
  if (!root && item.GetPit() == rootPit) root = &item;
  return root != nullptr;
}

void CCsvFile::LeaveObject(CPhoneItem& item) {
  if (root == &item) root = nullptr;
}

bool CCsvFile::BeginObjectLine(CObjectPhoneItem& item) {
  // EnterObject comes first because it may set the root: a root without value rows gets no line,
  // but the items below it are still saved.
  if (!EnterObject(item) || !item.HasValueRows()) return false;
  pending.clear();
  tslformat::AppendDecimal(pending, item.GetPit());
  pending += tslformat::kFieldSeparator;
  const std::string_view name = item.GetDescriptor()->pitName;
  // An ASCII name has the same units in UTF-16, so it is appended without a conversion and its
  // temporary string.
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    pending.append(name.begin(), name.end());
  else
    pending += Utf8ToUtf16(name);
  file.Write(pending);
  return true;
}

void CCsvFile::WriteProperty(CPropertyPhoneItem& item) {
  if (!root) return;
  pending.clear();
  // The separator leads the pair because the object's fields, or the pair before, are already in
  // the file without one at their end.
  pending += tslformat::kFieldSeparator;
  tslformat::AppendDecimal(pending, item.GetPit());
  pending += tslformat::kFieldSeparator;
  AppendValue(pending, item);
  file.Write(pending);
}

void CCsvFile::AppendValue(std::u16string& text, const CPropertyPhoneItem& item) {
  const CCompactValue& value = item.GetStoredValue();
  // Texts, numbers and flags, nearly every value of a tree, are formatted in place.
  const auto appendText = [&](auto chars) {
    // A text ends at its first NUL, as the written text always has.
    const auto end = std::find(chars.begin(), chars.end(), 0);
    if constexpr (std::is_same_v<decltype(chars), std::u16string_view>) {
      tslformat::AppendEscapedText(text, std::u16string_view(chars.begin(), end));
    } else {
      // CCompactValue holds at most 24 characters in place, so 32 units suffice; raising that
      // limit above 32 would overrun this buffer.
      char16_t wide[32];  // an inline text is short
      const auto count = static_cast<std::size_t>(std::copy(chars.begin(), end, wide) - wide);
      tslformat::AppendEscapedText(text, std::u16string_view(wide, count));
    }
  };
  if (value.VisitText(appendText)) return;
  switch (value.Type()) {
    case VT_I4: tslformat::AppendDecimal(text, value.Scalar<LONG>()); break;
    case VT_BOOL: text += tslformat::FormatBool(value.Scalar<VARIANT_BOOL>() == VARIANT_TRUE); break;
    // Doubles, dates and arrays take the slower way through a VARIANT copy.
    default: text += FormatValue(item.GetVariant());
  }
}

void CCsvFile::EndLine() { file.Write(u"\n"); }

bool CCsvFile::ReadObjectLine(int pit) {
  if (!root || !FindLine(pit)) return false;
  ++objectLinesRead;
  if (listener) listener->MarkInMemory(pit);
  return true;
}

bool CCsvFile::ReadFollowingLine(int pit) {
  if (!root) return false;
  const int found = PeekLine(pit);
  if (found == kBadLine) ThrowFormatError();
  // PeekLine may have read the other line to learn its PIT, but the cursor still stands before it,
  // so the next search meets it again. Clearing `line` keeps its fields from being taken for
  // values of the current record.
  if (found != pit) {
    line.clear();
    lineStart = 0;
    return false;
  }
  PassLine();
  NextField();  // the PIT name
  ++objectLinesRead;
  if (listener) listener->MarkInMemory(pit);
  return true;
}

// Searches from the cursor to the end without wrapping round. A caller that repeats the search for
// one PIT thus gets each of its lines once and then false, and the rewind readies the next search.
bool CCsvFile::FindLine(int pit) {
  for (;;) {
    const int found = PeekLine(pit);
    if (found == kEndOfLines) {
      line.clear();
      lineStart = 0;
      RewindLines();
      return false;
    }
    if (found == kBadLine) ThrowFormatError();
    if (found == pit) break;
    SkipRun();
  }
  PassLine();
  NextField();  // the PIT name
  return true;
}

// Looks at the line under the cursor without moving past it; PassLine or SkipRun does that. Lines
// of PIT 5, 5 and 7 are kept as a run of two, a run of one and a run for the end. A later search
// for 7 passes the first run without reading it, and one for 9 reaches the end without touching
// the file.
int CCsvFile::PeekLine(int wanted) {
  lineStart = 0;
  if (run < runs.size() && inRun < runs[run].count) {
    // A line met before is read again only when it is the one wanted.
    const int pit = runs[run].pit;
    if (pit != wanted) return pit;
    // Wanted lines that follow each other need no seek, as the last read left the file at the next
    // one.
    if (file.GetPosition() != at) file.Seek(at, CTextFile::begin);
    file.ReadLine(line);
    TakeLeadingPit();
    return pit;
  }
  if (unreadFrom < 0) unreadFrom = file.GetPosition();
  // Reading a known line again may have left the file further up.
  if (file.GetPosition() != unreadFrom) file.Seek(unreadFrom, CTextFile::begin);
  int pit = kEndOfLines;
  if (file.ReadLine(line)) {
    const int leading = TakeLeadingPit();
    pit = leading < 0 ? kBadLine : leading;
  }
  // A full counter also starts a new run, so that count cannot wrap to 0. The end and a bad line
  // are recorded like any other line.
  if (runs.empty() || runs.back().pit != pit || runs.back().count == UINT32_MAX) runs.push_back({unreadFrom, pit, 0});
  ++runs.back().count;
  // The new line is the last one of the last run, and the cursor goes there.
  run = runs.size() - 1;
  inRun = runs.back().count - 1;
  at = unreadFrom;
  unreadFrom = file.GetPosition();
  return pit;
}

void CCsvFile::PassLine() {
  // The line was just read, so the file stands at the next one.
  at = file.GetPosition();
  // After the last known line inRun stays equal to count, which sends PeekLine on to the unread
  // part.
  if (++inRun == runs[run].count && run + 1 < runs.size()) {
    ++run;
    inRun = 0;
  }
}

void CCsvFile::SkipRun() {
  if (run + 1 < runs.size()) {
    ++run;
    inRun = 0;
    at = runs[run].start;
  } else {
    // No known run follows, so the cursor goes where the unread lines begin.
    inRun = runs[run].count;
    at = unreadFrom;
  }
}

// Moves only the cursor; the next PeekLine seeks if it has to read.
void CCsvFile::RewindLines() {
  // The lines are known from the first one after the byte-order mark on; otherwise learnt again.
  if (!runs.empty() && runs.front().start != kFirstLineOffset) runs.clear();
  if (runs.empty()) unreadFrom = kFirstLineOffset;
  run = 0;
  inRun = 0;
  at = runs.empty() ? unreadFrom : runs.front().start;
}

int CCsvFile::TakeLeadingPit() { return tslformat::TakePit(line, lineStart); }

std::u16string_view CCsvFile::NextField() { return tslformat::TakeField(line, lineStart); }

std::u16string_view CCsvFile::UnescapeInLine(std::u16string_view field) {
  // The plain text is never longer than the written one, so it takes the field's own place in the
  // line: a long text is not held twice. An escape is a backslash and n, r or t; any other
  // backslash stays as it is.
  char16_t* const first = line.data() + (field.data() - line.data());
  const char16_t* from = first;
  const char16_t* const end = first + field.size();
  char16_t* to = first;
  while (from < end) {
    const char16_t c = *from++;
    const char16_t next = from < end ? *from : u'\0';
    if (c == u'\\' && (next == u'n' || next == u'r' || next == u't')) {
      *to++ = next == u'n' ? u'\n' : next == u'r' ? u'\r' : u'\t';
      ++from;
    } else {
      *to++ = c;
    }
  }
  return std::u16string_view(first, static_cast<std::size_t>(to - first));
}

void CCsvFile::ReadProperties(CObjectPhoneItem& item) {
  // Values of SIM contacts and call register entries are not announced one by one.
  const int owner = item.GetPit();
  const bool announce = owner != PIT_CONTACT_SIM && owner != PIT_LCS_ENTRY && owner != PIT_MCS_ENTRY &&
                        owner != PIT_RCS_ENTRY;
  for (int pit = TakeLeadingPit(); pit != -1; pit = TakeLeadingPit()) {
    // A record's line holds values only; an object row under that PIT would not take a value text.
    const PropertyDescriptor* row = item.GetPropertyMap()->FindRow(pit);
    if (row && row->vt == VT_ITEM) ThrowFormatError();
    CPhoneItem* child = row && !row->IsFixed() ? item.AddChildOfRow(*row) : item.FindChild(pit);
    if (!child || !child->IsKindOf(RUNTIME_CLASS(CPropertyPhoneItem))) ThrowFormatError();
    auto& value = static_cast<CPropertyPhoneItem&>(*child);
    const std::u16string_view text = NextField();
    VARTYPE vt = value.GetType();
    // The phone gives a message's acknowledgement time as a plain number, and so it is saved.
    if (pit == PIT_MESSAGE_ACKTIME && vt == VT_DATE && IsPlainNumber(text)) vt = VT_I4;
    switch (vt) {
      case VT_BSTR:
        // The commonest value goes from the line into the tree without a VARIANT between.
        if (tslformat::FindUnit(text, u'\\') == std::u16string_view::npos) {
          value.SetText(text, ITEM_READ, S_OK, -1);
        } else {
          value.SetText(UnescapeInLine(text), ITEM_READ, S_OK, -1);
        }
        break;
      case VT_I4:
        value.SetLong(ParseLong(text), ITEM_READ, S_OK, -1);
        break;
      case VT_R8: case VT_DATE: case VT_BOOL: case kByteArray: case kShortArray:
        value.SetVariant(ParseValue(text, vt), ITEM_READ, S_OK, -1);
        break;
      default:
        // A type the file has no text for keeps its value.
        value.SetResult(ITEM_READ, S_OK, -1);
    }
    if (announce && listener) listener->MarkInMemory(pit);
  }
}

// Gives the text that ParseValue reads back; a type not listed gives an empty one.
std::u16string CCsvFile::FormatValue(const VARIANT& value) {
  switch (value.vt) {
    case VT_I4:
      return Decimal(value.lVal);
    case VT_R8: {
      // The largest double has 309 digits before the point; with a sign, the point and six
      // decimals that makes 317 characters, so to_chars has room for every finite value.
      char digits[400];
      const auto result = std::to_chars(digits, digits + sizeof digits, value.dblVal, std::chars_format::fixed, 6);
      return Widen(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }
    case VT_DATE: {
      COleDateTime date(value.date);
      // Such a date is written as day zero, 30 December 1899 at midnight. Seconds are not passed
      // on, so a date loads back to the minute.
      if (date.GetStatus() != COleDateTime::valid || date.GetYear() > 3000) date = COleDateTime(0.0);
      return tslformat::FormatDate(
          {date.GetYear(), date.GetMonth(), date.GetDay(), date.GetHour(), date.GetMinute()});
    }
    case VT_BSTR: {
      const std::u16string& text = value.bstrVal.str();
      return EscapeText(std::u16string_view(text).substr(0, text.find(u'\0')));
    }
    case VT_BOOL:
      return tslformat::FormatBool(value.boolVal == VARIANT_TRUE);
    case kByteArray:
      // A value that holds no array is written as an empty one, so that it loads back.
      return value.parray ? FormatArray<BYTE>(*value.parray) : u"0";
    case kShortArray:
      return value.parray ? FormatArray<SHORT>(*value.parray) : u"0";
    default:
      return {};
  }
}

VARIANT CCsvFile::ParseValue(std::u16string_view text, VARTYPE vt) const {
  switch (vt) {
    case VT_I4:
      return VARIANT(ParseLong(text));
    case VT_R8: {
      Cursor cursor(text);
      cursor.SkipWhile(IsCSpace<char16_t>);
      // std::from_chars takes no leading plus sign, so it is removed here.
      cursor.Take(u'+');
      std::string ascii;
      for (const char16_t c : cursor.TakeWhile([](char16_t c) { return c < 0x80; })) ascii += static_cast<char>(c);
      double number = 0.0;
      // Only a number out of range is refused. Reading stops at the first character that does not
      // belong to the number, so "12.5x" gives 12.5, and a text without a number leaves 0.0.
      if (std::from_chars(ascii.data(), ascii.data() + ascii.size(), number).ec == std::errc::result_out_of_range)
        ThrowFormatError();
      return VARIANT(number);
    }
    case VT_DATE: {
      std::u16string written(text);
      for (char16_t& c : written)
        if (c == u'T') c = u' ';
      COleDateTime date;
      if (!date.ParseDateTime(Utf16ToUtf8(written))) ThrowFormatError();
      return VARIANT::FromDate(date.m_dt);
    }
    case VT_BSTR:
      return VARIANT(BSTR(UnescapeText(text)));
    case VT_BOOL:
      return VARIANT(tslformat::ParseBool(text));
    case kByteArray:
    case kShortArray:
      return ParseArray(text, vt);
    default:
      return VARIANT::Typed(vt);
  }
}

// Refuses any character but digits and the minus sign before converting, so "12 " is a format
// error because of its space.
LONG CCsvFile::ParseLong(std::u16string_view text) const {
  for (char16_t c : text)
    if ((c < u'0' || c > u'9') && c != u'-') ThrowFormatError();
  return DecimalValue(text);
}

VARIANT CCsvFile::ParseArray(std::u16string_view text, VARTYPE vt) const {
  if (text.empty()) ThrowFormatError();
  std::size_t comma = text.find(tslformat::kArraySeparator);
  // Without a separator comma is npos and the whole text is the count, as in "0".
  const LONG count = DecimalValue(text.substr(0, comma));
  if (count < 0) ThrowFormatError();
  // Every element needs a piece of its own; counting them first keeps a false count from
  // allocating an array the text cannot fill.
  std::size_t pieces = 0;
  for (std::size_t at = comma; at != std::u16string_view::npos; at = text.find(tslformat::kArraySeparator, at + 1)) ++pieces;
  // "3,7,8" has two pieces for a count of three and is refused; pieces beyond the count are
  // ignored.
  if (pieces < static_cast<std::size_t>(count)) ThrowFormatError();

  const VARTYPE elementType = vt & VT_TYPEMASK;
  std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(elementType, 0, static_cast<ULONG>(count));
  if (!array) AfxThrowMemoryException();
  void* data = nullptr;
  if (count > 0 && SUCCEEDED(SafeArrayAccessData(array.get(), &data))) {
    for (LONG index = 0; index < count; ++index) {
      // The check above guarantees a separator before each element, so comma is not npos here. In
      // "2,7,8" the first round takes "7" from position 2, and the second takes "8" from position
      // 4 up to the end.
      const std::size_t start = comma + 1;
      comma = text.find(tslformat::kArraySeparator, start);
      const LONG element = DecimalValue(text.substr(start, comma == std::u16string_view::npos ? comma : comma - start));
      if (elementType == VT_UI1)
        static_cast<BYTE*>(data)[index] = static_cast<BYTE>(element);
      else
        static_cast<SHORT*>(data)[index] = static_cast<SHORT>(element);
    }
    SafeArrayUnaccessData(array.get());
  }
  return VARIANT(std::move(array));
}

std::u16string CCsvFile::EscapeText(std::u16string_view text) { return tslformat::EscapeText(text); }

std::u16string CCsvFile::UnescapeText(std::u16string_view text) { return tslformat::UnescapeText(text); }

// Callers have no return after this call and go on as if their check had passed, so it must throw
// on every path.
void CCsvFile::ThrowFormatError() const {
  AfxThrowFileException(CFileException::OsErrorToException(ERROR_INVALID_DATA), ERROR_INVALID_DATA,
                        file.GetFileName());
}

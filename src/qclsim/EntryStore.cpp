/*
 * Moves entry fields between the image's [type, value] pairs and a flat list whose records point
 * into one shared text buffer. There are two readers: LoadFields walks parsed nodes and reports
 * what is wrong and where, while DecodeFields works straight on the text and merely returns false.
 * Both let QclIsNumericField decide whether a value is a number or a text, as WriteFields does, so
 * what is written can be read again.
 */
#include "qclsim/EntryStore.h"

#include "platform/bstr.h"
#include "qcl/QclPhonebook.h"

namespace tsl::qclsim {

namespace {

constexpr long kMaxLong = 0x7FFFFFFF;
// Written as a subtraction because 2147483648 does not fit a 32-bit long.
constexpr long kMinLong = -kMaxLong - 1;

// The field's node (and its path) is made only for a failure: a phonebook has many fields.
void LoadField(const CImageNode& list, std::size_t index, CFieldList& out) {
  const Json& v = list.Value()[index];
  auto fail = [&](const std::string& problem) { list.Item(index).FailHere(problem); };
  if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer()) fail("expected [type, text] or [type, number]");
  // Read wide first, so that the range is tested before the value is narrowed to LONG.
  const auto type = v[0].get<long long>();
  if (type < 0 || type > 255) fail("expected a field type from 0 to 255");
  const auto fieldType = static_cast<LONG>(type);
  if (QclIsNumericField(fieldType)) {
    if (!v[1].is_number_integer() || v[1].get<long long>() < kMinLong || v[1].get<long long>() > kMaxLong) {
      fail("field type " + std::to_string(type) + " holds a 32-bit number");
    }
    out.Add(fieldType, {}, static_cast<LONG>(v[1].get<long long>()));
  } else {
    if (!v[1].is_string()) fail("field type " + std::to_string(type) + " holds a text");
    out.Add(fieldType, Utf8ToUtf16(v[1].get_ref<const std::string&>()), 0);
  }
}

}  // namespace

void CFieldList::Add(LONG type, std::u16string_view text, LONG number) {
  // The offset is taken before the text is appended: with "Ann" in the buffer, adding "Bo" records
  // offset 3 and size 2. Offsets stay right when the buffer is reallocated, where pointers would
  // not.
  fields_.push_back({text_.size(), text.size(), type, number});
  text_.append(text);
}

void CFieldList::Add(const EntryView& entry) {
  // Growing the buffers can move them, which would leave a view into this same list dangling in
  // mid-loop.
  for (const ContactField& field : entry) Add(field.type, field.text, field.number);
}

// Leaving the text in place keeps the offsets of the remaining fields valid.
void CFieldList::EraseField(std::size_t index) { fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(index)); }

// Undoes appends when given the FieldCount and TextSize noted before them.
void CFieldList::Truncate(std::size_t fields, std::size_t text) {
  fields_.resize(fields);
  text_.resize(text);
}

void CFieldList::Clear() {
  fields_.clear();
  text_.clear();
}

void LoadFields(const CImageNode& node, CFieldList& out) {
  if (!node.Value().is_array()) node.FailHere("expected an array");
  for (std::size_t f = 0; f < node.Value().size(); ++f) LoadField(node, f, out);
}

// An empty array succeeds at once. After a comma another pair must follow, so [[type, value],] is
// refused.
bool DecodeFields(CImageScanner& in, std::u16string& scratch, CFieldList& out) {
  if (!in.Take('[')) return false;
  if (in.Take(']')) return true;
  do {
    long long type = 0;
    if (!in.Take('[') || !in.Integer(type) || type < 0 || type > 255 || !in.Take(',')) return false;
    const auto fieldType = static_cast<LONG>(type);
    if (QclIsNumericField(fieldType)) {
      long long number = 0;
      if (!in.Integer(number) || number < kMinLong || number > kMaxLong) return false;
      out.Add(fieldType, {}, static_cast<LONG>(number));
    } else {
      // The scratch keeps its buffer from one text to the next.
      if (!in.Text(scratch)) return false;
      out.Add(fieldType, scratch, 0);
    }
    if (!in.Take(']')) return false;
  } while (in.Take(','));
  return in.Take(']');
}

void WriteFields(CImageWriter& out, const EntryView& entry) {
  out.BeginArray();
  for (const ContactField& field : entry) {
    out.BeginArray();
    out.Value(static_cast<long long>(field.type));
    if (QclIsNumericField(field.type)) {
      out.Value(static_cast<long long>(field.number));
    } else {
      out.Value(field.text);
    }
    out.EndArray();
  }
  out.EndArray();
}

}  // namespace tsl::qclsim

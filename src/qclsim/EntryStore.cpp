#include "qclsim/EntryStore.h"

#include "platform/bstr.h"
#include "qcl/QclPhonebook.h"

namespace tsl::qclsim {

namespace {

constexpr long kMaxLong = 0x7FFFFFFF;
constexpr long kMinLong = -kMaxLong - 1;

// The field's node (and its path) is made only for a failure: a phonebook has many fields.
ContactField LoadField(const CImageNode& list, std::size_t index) {
  const Json& v = list.Value()[index];
  auto fail = [&](const std::string& problem) { list.Item(index).FailHere(problem); };
  if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer()) fail("expected [type, text] or [type, number]");
  const auto type = v[0].get<long long>();
  if (type < 0 || type > 255) fail("expected a field type from 0 to 255");
  ContactField field;
  field.type = static_cast<LONG>(type);
  if (QclIsNumericField(field.type)) {
    if (!v[1].is_number_integer() || v[1].get<long long>() < kMinLong || v[1].get<long long>() > kMaxLong) {
      fail("field type " + std::to_string(type) + " holds a 32-bit number");
    }
    field.number = static_cast<LONG>(v[1].get<long long>());
  } else {
    if (!v[1].is_string()) fail("field type " + std::to_string(type) + " holds a text");
    field.text = Utf8ToUtf16(v[1].get_ref<const std::string&>());
  }
  return field;
}

}  // namespace

ContactEntry LoadFields(const CImageNode& node) {
  if (!node.Value().is_array()) node.FailHere("expected an array");
  ContactEntry entry;
  entry.reserve(node.Value().size());
  for (std::size_t f = 0; f < node.Value().size(); ++f) entry.push_back(LoadField(node, f));
  return entry;
}

bool DecodeFields(CImageScanner& in, ContactEntry& scratch, ContactEntry& entry) {
  if (!in.Take('[')) return false;
  std::size_t count = 0;
  if (!in.Take(']')) {
    do {
      if (count == scratch.size()) scratch.emplace_back();
      ContactField& field = scratch[count];
      long long type = 0;
      if (!in.Take('[') || !in.Integer(type) || type < 0 || type > 255 || !in.Take(',')) return false;
      field.type = static_cast<LONG>(type);
      if (QclIsNumericField(field.type)) {
        long long number = 0;
        if (!in.Integer(number) || number < kMinLong || number > kMaxLong) return false;
        field.number = static_cast<LONG>(number);
        field.text.clear();
      } else {
        if (!in.Text(field.text)) return false;
        field.number = 0;
      }
      if (!in.Take(']')) return false;
      ++count;
    } while (in.Take(','));
    if (!in.Take(']')) return false;
  }
  // The entry is made at its size; the scratch fields keep their buffers for the next one.
  entry.clear();
  entry.reserve(count);
  for (std::size_t i = 0; i < count; ++i) entry.push_back(scratch[i]);
  return true;
}

void WriteFields(CImageWriter& out, const ContactEntry& entry) {
  out.BeginArray();
  for (const ContactField& field : entry) {
    out.BeginArray();
    out.Value(static_cast<long long>(field.type));
    if (QclIsNumericField(field.type)) {
      out.Value(static_cast<long long>(field.number));
    } else {
      out.Value(std::u16string_view(field.text));
    }
    out.EndArray();
  }
  out.EndArray();
}

}  // namespace tsl::qclsim

/*
 * Moves calendar entries between the phone image and stores keyed by location, and finds the
 * lowest free location for new ones. On loading, the entry's type and the store's path select a
 * layout, which decides the field names allowed and how each value is read; writing goes by the
 * stored value's own type. Entries may arrive during the parse through Capture or afterwards
 * through Load, and both go through Take. Load must still run after a capture, since it sets up
 * the free location.
 */
#include "qclsim/CalendarSections.h"

#include <cmath>

#include "platform/bstr.h"
#include "qcl/QclCalendar.h"
#include "qclsim/PhoneSections.h"

namespace tsl::qclsim {

namespace {

constexpr long kMaxLong = 0x7FFFFFFF;
constexpr long kMinLong = -kMaxLong - 1;

// Ties the C++ type in the interface field lists to the way the image value is read. A field of a
// further type stops the build at the assertion until it gets a kind here.
template <class T>
constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<T, BSTR>) {
    return FieldKind::Text;
  } else if constexpr (std::is_same_v<T, DATE>) {
    return FieldKind::Date;
  } else if constexpr (std::is_same_v<T, VARIANT_BOOL>) {
    return FieldKind::Flag;
  } else {
    static_assert(std::is_same_v<T, LONG>);
    return FieldKind::Integer;
  }
}

// The interface list is expanded twice: first into the field arrays, then into the layouts that
// refer to them, so this order must stay.
#define QCLSIM_FIELD_LAYOUT(A, Name, Type) CalendarFieldLayout{#Name, KindOf<Type>()},
#define QCLSIM_INTERFACE_FIELDS(Name, FIELDS) constexpr CalendarFieldLayout k##Name##Fields[] = {FIELDS(QCLSIM_FIELD_LAYOUT, _)};
QCL_CALENDAR_DATA_INTERFACES(QCLSIM_INTERFACE_FIELDS)
#undef QCLSIM_INTERFACE_FIELDS
#define QCLSIM_INTERFACE_LAYOUT(Name, FIELDS) \
  const CalendarInterfaceLayout k##Name{#Name, ::tsl::com::InterfaceId<IQcl##Name>, k##Name##Fields};
QCL_CALENDAR_DATA_INTERFACES(QCLSIM_INTERFACE_LAYOUT)
#undef QCLSIM_INTERFACE_LAYOUT
#undef QCLSIM_FIELD_LAYOUT

FieldValue LoadValue(const CImageNode& node, FieldKind kind) {
  const Json& v = node.Value();
  switch (kind) {
    case FieldKind::Date:
      // A time in the image's form, or the OLE date itself where seconds are not enough.
      if (v.is_number()) return v.get<double>();
      if (v.is_string()) {
        if (const std::optional<DATE> date = ParseImageTime(v.get<std::string>())) return *date;
      }
      // Reached for a text that is no valid time as well as for other value types. The switch
      // relies on FailHere not returning, as control would otherwise run into the integer case.
      node.FailHere("expected a time as YYYY-MM-DDTHH:MM:SS or an OLE date");
    case FieldKind::Integer:
      // The range is tested on the wide value, before the cast: 2147483648 is refused instead of
      // turning into a negative number.
      if (!v.is_number_integer() || v.get<long long>() < kMinLong || v.get<long long>() > kMaxLong) {
        node.FailHere("expected a 32-bit integer");
      }
      return static_cast<LONG>(v.get<long long>());
    case FieldKind::Flag:
      // A boolean becomes -1 or 0, while a number is kept as it is, so an odd flag such as 1
      // survives loading and saving.
      if (v.is_boolean()) return static_cast<SHORT>(v.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE);
      if (!v.is_number_integer() || v.get<long long>() < -32768 || v.get<long long>() > 32767) {
        node.FailHere("expected true, false or a 16-bit integer");
      }
      return static_cast<SHORT>(v.get<long long>());
    case FieldKind::Text:
      if (!v.is_string()) node.FailHere("expected a text");
      return Utf8ToUtf16(v.get<std::string>());
  }
  node.FailHere("unknown field kind");
}

void WriteValue(CImageWriter& out, const FieldValue& value) {
  if (const auto* date = std::get_if<double>(&value)) {
    const std::string text = FormatImageTime(*date);
    // The readable form is used only if it parses back to exactly the same double. A date that
    // loses precision in the text is written as a number, which LoadValue also accepts.
    const std::optional<DATE> back = text.empty() ? std::nullopt : ParseImageTime(text);
    if (back && *back == *date) return out.Value(text);
    return out.Tree(*date);
  }
  if (const auto* number = std::get_if<LONG>(&value)) return out.Value(static_cast<long long>(*number));
  if (const auto* flag = std::get_if<SHORT>(&value)) {
    // Only -1 and 0 have a boolean form; a flag of 1 is written as the number 1, since true would
    // come back as -1.
    if (*flag == VARIANT_TRUE || *flag == VARIANT_FALSE) return out.Tree(*flag == VARIANT_TRUE);
    return out.Value(static_cast<long long>(*flag));
  }
  out.Value(Utf16ToUtf8(std::get<std::u16string>(value)));
}

}  // namespace

const CalendarFieldLayout* CalendarInterfaceLayout::Find(std::string_view field) const {
  for (const CalendarFieldLayout& layout : fields) {
    if (field == layout.name) return &layout;
  }
  return nullptr;
}

const CalendarInterfaceLayout* CalendarInterfaceFor(CalendarPath path, LONG type) {
  if (path == CalendarPath::Service) {
    switch (type) {
      case QCL_CAL_MEETING: return &kMeetingData;
      case QCL_CAL_CALL: return &kCallData;
      case QCL_CAL_MEMO: return &kMemoData;
      case QCL_CAL_BIRTHDAY: return &kBirthdayData;
      case QCL_CAL_REMINDER: return &kReminderData;
      default: return nullptr;
    }
  }
  // Both ranges of codes name the same four kinds.
  if (type < 0 || type > 7) return nullptr;
  static const CalendarInterfaceLayout* const kLegacy[] = {&kLegacyMeetingData, &kLegacyCallData, &kLegacyMemoData,
                                                          &kLegacyBirthdayData};
  static const CalendarInterfaceLayout* const kIndexed[] = {&kIndexedMeetingData, &kIndexedCallData,
                                                           &kIndexedMemoData, &kIndexedBirthdayData};
  // Types 1 and 5 both give index 1, the call data. The range check above keeps the remainder from
  // being negative.
  const auto index = static_cast<std::size_t>(type % 4);
  return path == CalendarPath::Legacy ? kLegacy[index] : kIndexed[index];
}

// The pointer leads into the record's own fields, so it should not be kept across a Set, which may
// add to them.
const FieldValue* CalendarRecord::Find(std::string_view name) const {
  for (const auto& [field, value] : fields) {
    if (field == name) return &value;
  }
  return nullptr;
}

// A known name is overwritten in its place and a new one goes to the end, so names stay unique and
// the order in which they are saved is stable.
void CalendarRecord::Set(std::string_view name, FieldValue value) {
  for (auto& [field, stored] : fields) {
    if (field == name) {
      stored = std::move(value);
      return;
    }
  }
  fields.emplace_back(std::string(name), std::move(value));
}

const CalendarRecord* CCalendarStore::At(LONG location) const {
  const auto it = entries_.find(location);
  return it == entries_.end() ? nullptr : &it->second;
}

// Every location from 1 up to just below firstFree_ is taken, but firstFree_ itself may be taken
// too, so the loop walks past the run that starts there. With 1 to 4 in use and 2 erased, the next
// record gets 2 and firstFree_ becomes 3; the one after that passes 3 and 4 and gets 5.
LONG CCalendarStore::Store(CalendarRecord record) {
  LONG location = firstFree_;
  for (auto it = entries_.lower_bound(location); it != entries_.end() && it->first == location; ++it) ++location;
  entries_.emplace(location, std::move(record));
  firstFree_ = location + 1;
  return location;
}

bool CCalendarStore::Erase(LONG location) {
  if (entries_.erase(location) == 0) return false;
  // Locations below 1 are never given to new records, so erasing a negative one must not pull the
  // search start down.
  if (location >= 1 && location < firstFree_) firstFree_ = location;
  return true;
}

bool CCalendarStore::EraseType(LONG type) {
  bool erased = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.type != type) {
      ++it;
      continue;
    }
    // The same lowering as in Erase, done before the erase because the iterator's key is gone
    // afterwards.
    if (it->first >= 1 && it->first < firstFree_) firstFree_ = it->first;
    it = entries_.erase(it);
    erased = true;
  }
  return erased;
}

void CCalendarStore::Take(const CImageNode& entry, LONG minLocation) {
  entry.ExpectObject({"location", "type", "fields"});
  // An entry without a location follows the one before it in the image: after location 5 it gets
  // 6.
  const long long location = entry.Has("location") ? entry.Integer("location", minLocation, capacity_) : next_;
  // Zero needs its own test because a negative minimum lets it through. The upper test is for
  // derived locations: with a capacity of 3, an entry without a location after one at 3 would get
  // 4 and is refused.
  if (location == 0 || location > capacity_) {
    entry.Fail("location", "location " + std::to_string(location) + " is outside 1 to " + std::to_string(capacity_));
  }
  CalendarRecord record{static_cast<LONG>(entry.Integer("type", kMinLong, kMaxLong)), {}};
  const CalendarInterfaceLayout* layout = CalendarInterfaceFor(path_, record.type);
  if (entry.Has("fields")) {
    const CImageNode fields = entry.Child("fields");
    if (!fields.Value().is_object()) fields.FailHere("expected an object");
    for (const auto& [name, value] : fields.Value().items()) {
      // A type without a layout is accepted as long as the entry names no fields; the first field
      // it names fails the load.
      const CalendarFieldLayout* field = layout ? layout->Find(name) : nullptr;
      if (field == nullptr) fields.Fail(name, "not a field of an entry of type " + std::to_string(record.type));
      record.Set(name, LoadValue(fields.Child(name), field->kind));
    }
  }
  // The map keeps the first entry when a location repeats, and the failed insertion is what
  // reveals the duplicate.
  if (!entries_.emplace(static_cast<LONG>(location), std::move(record)).second) {
    entry.Fail("location", "location " + std::to_string(location) + " is used twice");
  }
  next_ = location + 1;
}

void CCalendarStore::Capture(CImageParser& parser, std::string path, LONG minLocation) {
  // The handler holds this store's address, so the store must stay where it is while the parser
  // can still call it.
  parser.Capture(std::move(path), [this, minLocation](const CImageNode& entry) {
    captured_ = true;
    Take(entry, minLocation);
  });
}

void CCalendarStore::Load(const CImageNode& node, LONG minLocation) {
  if (!node.Value().is_array()) node.FailHere("expected an array");
  // Entries taken at the parse stay; the tree then holds none.
  if (!std::exchange(captured_, false)) {
    entries_.clear();
    next_ = 1;
  }
  // Entries can sit at any location and in any order, so the lowest gap is searched from 1 once
  // all are in: 1, 2 and 4 give 3.
  firstFree_ = 1;
  for (std::size_t i = 0; i < node.Value().size(); ++i) Take(node.Item(i), minLocation);
  while (entries_.contains(firstFree_)) ++firstFree_;
}

void CCalendarStore::WriteTo(CImageWriter& out) const {
  out.BeginArray();
  for (const auto& [location, record] : entries_) {
    out.BeginObject();
    out.Key("location");
    out.Value(static_cast<long long>(location));
    out.Key("type");
    out.Value(static_cast<long long>(record.type));
    out.Key("fields");
    out.BeginObject();
    for (const auto& [name, value] : record.fields) {
      out.Key(name);
      WriteValue(out, value);
    }
    out.EndObject();
    out.EndObject();
  }
  out.EndArray();
}

void CCalendarServiceSection::Capture(CImageParser& parser) {
  // The minimum matches the one in Load, so negative locations are accepted on both routes.
  store.Capture(parser, std::string(kName) + ".entries", kMinLong);
}

void CCalendarServiceSection::Load(const CImageNode& node) {
  node.ExpectObject({"entries"});
  present_ = true;
  // The service hands out negative locations too (the engine skips them), so the image may hold them.
  if (node.Has("entries")) store.Load(node.Child("entries"), kMinLong);
}

void CCalendarServiceSection::WriteTo(CImageWriter& out) const {
  // A section the image lacked is still written once the store holds an entry.
  if (!present_ && store.Entries().empty()) return;
  out.Key(kName);
  out.BeginObject();
  out.Key("entries");
  store.WriteTo(out);
  out.EndObject();
}

void CIndexedCalendarSection::Load(const CImageNode& node) {
  node.ExpectObject({"capacity", "entries"});
  present_ = true;
  // Locations are 16-bit on this service.
  store = CCalendarStore(CalendarPath::Indexed, node.OptionalInteger("capacity", 0, 0x7FFF).value_or(store.Capacity()));
  // Entries come after the capacity because Take checks each location against it, and because
  // replacing the store drops what it held. Without a capacity in the image the current one
  // carries over.
  if (node.Has("entries")) store.Load(node.Child("entries"), 1);
}

void CIndexedCalendarSection::WriteTo(CImageWriter& out) const {
  if (!present_ && store.Entries().empty()) return;
  out.Key(kName);
  out.BeginObject();
  out.Key("capacity");
  out.Value(static_cast<long long>(store.Capacity()));
  out.Key("entries");
  store.WriteTo(out);
  out.EndObject();
}

CLegacyCalendarSection::CLegacyCalendarSection() : store(CalendarPath::Legacy, QCL_LEGACY_CALENDAR_LOCATIONS) {}

void CLegacyCalendarSection::Load(const CImageNode& node) {
  node.ExpectObject({"readable", "entries"});
  present_ = true;
  if (node.Has("readable")) {
    const CImageNode flag = node.Child("readable");
    // True becomes 1 here, not VARIANT_TRUE. Other 16-bit values are kept unchanged, and saving
    // writes the number in either case.
    if (flag.Value().is_boolean()) {
      readable = flag.Value().get<bool>() ? 1 : 0;
    } else {
      readable = static_cast<SHORT>(node.Integer("readable", -32768, 32767));
    }
  }
  if (node.Has("entries")) store.Load(node.Child("entries"), 1);
}

void CLegacyCalendarSection::WriteTo(CImageWriter& out) const {
  if (!present_) return;
  out.Key(kName);
  out.BeginObject();
  out.Key("readable");
  out.Value(static_cast<long long>(readable));
  out.Key("entries");
  store.WriteTo(out);
  out.EndObject();
}

}  // namespace tsl::qclsim

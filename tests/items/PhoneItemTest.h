// What the tests of data classes on the simulated phone share: the engine's tasks run as a
// client runs them, the memory's records as (pit, text) pairs, and records filled as a file
// load would fill them.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "SimPhone.h"
#include "items/ObjectPhoneItem.h"
#include "items/PropertyPhoneItem.h"

namespace itemtest {

using Fields = std::vector<std::pair<int, std::string>>;

// A value as text; an array as its length, a flag as true or false.
inline std::string Text(const CPhoneItem& item) {
  const auto& value = static_cast<const CPropertyPhoneItem&>(item);
  const VARIANT& v = value.GetVariant();
  if (v.vt & VT_ARRAY) return "bytes:" + std::to_string(v.parray ? v.parray->Count() : 0);
  if (v.vt == VT_BOOL) return v.boolVal ? "true" : "false";
  return Utf16ToUtf8(value.GetString().str());
}

inline const CObjectPhoneItem& Object(const CPhoneItem* item) { return *static_cast<const CObjectPhoneItem*>(item); }

// The value children of a record, in child order; object children are left out.
inline Fields FieldsOf(const CObjectPhoneItem& record) {
  Fields fields;
  for (std::size_t i = 0; i < record.GetChildCount(); ++i) {
    const CPhoneItem& child = *record.GetChild(i);
    if (!child.GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CObjectPhoneItem)))
      fields.emplace_back(child.GetPit(), Text(child));
  }
  return fields;
}

class PhoneItemTest : public enginetest::SimPhoneTest {
 protected:
  void AttachImage(const std::string& json) {
    Attach(WriteImage(json));
    events.Take();
  }
  void Select(std::initializer_list<int> items) {
    engine->Select(0, false);
    for (int item : items) engine->Select(item, true);
  }
  HRESULT Read() { return OnWorker([&] { engine->ReadPhone(); }); }
  HRESULT Write() { return OnWorker([&] { engine->WritePhone(); }); }
  HRESULT Erase() { return OnWorker([&] { engine->ErasePhone(); }); }

  // An empty memory that the test fills, as a file load would.
  void NewMemory() {
    engine->ReplaceMemory();
    engine->Catalogue().SetInMemorySubtree(0, false);
  }
  // A new record of `pit` in `list` with these values (texts, or numbers for the other rows),
  // loaded as from a file.
  CObjectPhoneItem& AddRecord(CObjectPhoneItem& list, int pit, const Fields& fields) {
    auto& record = static_cast<CObjectPhoneItem&>(*list.AddChild(pit));
    for (const auto& [fieldPit, text] : fields) {
      auto& value = static_cast<CPropertyPhoneItem&>(*record.AddChild(fieldPit));
      if (value.GetVariant().vt == VT_BSTR)
        value.SetString(BSTR(Utf8ToUtf16(text)), ITEM_READ, S_OK, -1);
      else
        value.SetLong(std::stol(text), ITEM_READ, S_OK, -1);
    }
    record.SetStatus(ITEM_READ);
    engine->MarkInMemory(pit);
    return record;
  }

  // The events raised since the last call, without the progress reports.
  std::vector<std::string> Errors() {
    std::vector<std::string> lines;
    for (const std::string& line : events.Take())
      if (line.rfind("ProgressResp", 0) != 0) lines.push_back(line);
    return lines;
  }
  // The total of the first progress report among the events not yet taken.
  long ProgressTotal() {
    for (const std::string& line : events.Lines())
      if (line.rfind("ProgressResp(", 0) == 0) return std::stol(line.substr(13));
    return -1;
  }
  // The events raised since the last call, of one kind only.
  std::vector<std::string> Taken(const std::string& kind) {
    std::vector<std::string> lines;
    for (const std::string& line : events.Take())
      if (line.rfind(kind, 0) == 0) lines.push_back(line);
    return lines;
  }
};

}  // namespace itemtest

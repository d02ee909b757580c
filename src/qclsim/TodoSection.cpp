/*
 * Reads the to-do list from the image's JSON and writes it back, converting text between UTF-8 in
 * the image and UTF-16 in memory.
 */
#include "qclsim/TodoSection.h"

#include "platform/bstr.h"

namespace tsl::qclsim {

namespace {
constexpr long kMaxLong = 0x7FFFFFFF;
// Written as a subtraction because 2147483648 does not fit a 32-bit long: -2147483647 - 1 gives
// -2147483648.
constexpr long kMinLong = -kMaxLong - 1;
}  // namespace

void CTodoSection::Load(const CImageNode& node) {
  node.ExpectObject({"capacity", "entries"});
  // Remembered for SaveTo, so a list that was in the image is written back even when it is empty.
  present_ = true;
  entries.Load(node, "entries", [](const CImageNode& item) {
    item.ExpectObject({"location", "type", "priority", "text"});
    TodoEntryData entry;
    entry.type = item.OptionalInteger("type", kMinLong, kMaxLong).value_or(0);
    entry.priority = item.OptionalInteger("priority", kMinLong, kMaxLong).value_or(0);
    if (item.Has("text")) entry.text = Utf8ToUtf16(item.String("text"));
    return entry;
  });
}

void CTodoSection::SaveTo(Json& image) const {
  // A phone image without a to-do list gains one only when the list was changed.
  if (!present_ && entries.Used() == 0) return;
  image[kName] = entries.Save("entries", [](const TodoEntryData& entry) {
    return Json{{"type", entry.type}, {"priority", entry.priority}, {"text", Utf16ToUtf8(entry.text)}};
  });
}

}  // namespace tsl::qclsim

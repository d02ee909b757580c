/*
 * Moves voice memos between the image's JSON array and a map ordered by identifier, and gives out
 * identifiers. Load, Add and Erase together keep firstFree_ at or below the lowest free one, which
 * spares Add a search from 1.
 */
#include "qclsim/VoiceMemoSection.h"

#include <algorithm>

#include "platform/bstr.h"
#include "qclsim/PhoneSections.h"

namespace tsl::qclsim {

namespace {

DATE TimeOf(const CImageNode& item, const char* key) {
  if (!item.Has(key)) return 0;
  const std::optional<DATE> time = ParseImageTime(item.String(key));
  // Fail must not return, since the next line reads the parsed time. A missing key was already
  // answered with 0 above.
  if (!time) item.Fail(key, "expected a time as YYYY-MM-DDTHH:MM:SS");
  return *time;
}

}  // namespace

void CVoiceMemoSection::Load(const CImageNode& node) {
  if (!node.Value().is_array()) node.FailHere("expected an array");
  present_ = true;
  memos.clear();
  long next = 1;
  for (std::size_t i = 0; i < node.Value().size(); ++i) {
    const CImageNode item = node.Item(i);
    item.ExpectObject({"id", "title", "recordTime", "alarm", "alarmTime", "sound"});
    // A memo without an id takes the one after its predecessor: no id, 5, no id gives 1, 5, 6.
    const long id = item.Has("id") ? item.Integer("id", 1, kLastId) : next;
    // Only a memo without an id can get here, when the one before it has 32767.
    if (id > kLastId) item.Fail("id", "no identifier is left after " + std::to_string(kLastId));
    VoiceMemoData memo;
    if (item.Has("title")) memo.title = Utf8ToUtf16(item.String("title"));
    memo.recordTime = TimeOf(item, "recordTime");
    memo.alarm = item.OptionalBool("alarm").value_or(false);
    memo.alarmTime = TimeOf(item, "alarmTime");
    if (item.Has("sound")) memo.sound = item.HexBytes("sound");
    if (!memos.emplace(static_cast<SHORT>(id), std::move(memo)).second) {
      item.Fail("id", "identifier " + std::to_string(id) + " is used twice");
    }
    next = id + 1;
  }
  // With 1, 2 and 4 loaded, this stops at 3.
  firstFree_ = 1;
  while (memos.contains(firstFree_)) ++firstFree_;
}

void CVoiceMemoSection::SaveTo(Json& image) const {
  if (!present_ && memos.empty()) return;
  Json list = Json::array();
  for (const auto& [id, memo] : memos) {
    list.push_back({{"id", id},
                    {"title", Utf16ToUtf8(memo.title)},
                    {"recordTime", FormatImageTime(memo.recordTime)},
                    {"alarm", memo.alarm},
                    {"alarmTime", FormatImageTime(memo.alarmTime)},
                    {"sound", HexText(memo.sound)}});
  }
  image[kName] = std::move(list);
}

SHORT CVoiceMemoSection::Add(VoiceMemoData memo) {
  // The identifiers from firstFree_ on that are taken are walked once and then stay behind it.
  long id = firstFree_;
  // With firstFree_ 3 and memos 1, 2 and 4, the first one found is 4, so 3 is used; the next Add
  // steps over 3 and 4 and uses 5. When all are taken firstFree_ may be 32768, and the clamp keeps
  // the cast within a SHORT.
  for (auto it = memos.lower_bound(static_cast<SHORT>(std::min<long>(id, kLastId))); it != memos.end() && it->first == id;
       ++it)
    ++id;
  if (id > kLastId) return 0;
  memos.emplace(static_cast<SHORT>(id), std::move(memo));
  firstFree_ = id;  // the next search starts here; this one is taken now
  return static_cast<SHORT>(id);
}

bool CVoiceMemoSection::Erase(SHORT id) {
  if (memos.erase(id) == 0) return false;
  // Lowered so that the freed identifier is found again. Erasing from memos directly would skip
  // this step.
  if (id < firstFree_) firstFree_ = id;
  return true;
}

}  // namespace tsl::qclsim

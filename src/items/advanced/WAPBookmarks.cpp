#include "items/advanced/WAPBookmarks.h"
#include "items/Pits.h"
#include "items/advanced/WAPBookmark.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_WAP_BOOKMARK, "PIT_WAP_BOOKMARK", "wap_bookmark", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CWAPBookmark), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPBookmarks, CObjectPhoneItem, kRows)

void CWAPBookmarks::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_WAP_BOOKMARK}};
  LoadCollection(file, kKinds, true);
}

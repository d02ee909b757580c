#include "items/advanced/WAPBookmarks.h"
#include "items/Pits.h"
#include "items/advanced/WAPBookmark.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_WAP_BOOKMARK, "wap_bookmark", CWAPBookmark, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPBookmarks, CObjectPhoneItem, kRows)

void CWAPBookmarks::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}

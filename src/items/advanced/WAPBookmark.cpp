#include "items/advanced/WAPBookmark.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_WAP_BOOKMARK_ID, "wap_bookmark_id", VT_I4, 1, 1),
    VALUE_ROW(PIT_WAP_BOOKMARK_TITLE, "wap_bookmark_title", VT_BSTR, 1, 1),
    VALUE_ROW(PIT_WAP_BOOKMARK_URL, "wap_bookmark_url", VT_BSTR, 1, 1),
    VALUE_ROW(PIT_WAP_BOOKMARK_STATUS, "wap_bookmark_status", VT_I4, 1, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPBookmark, CObjectPhoneItem, kRows)

void CWAPBookmark::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

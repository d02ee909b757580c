#include "items/messages/MsgFolder.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_FOLDER_ID, "sms_folder_id", VT_I4, 1, 1),
    VALUE_ROW(PIT_FOLDER_NAME, "sms_folder_name", VT_BSTR, 1, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CMsgFolder, CObjectPhoneItem, kRows)

void CMsgFolder::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

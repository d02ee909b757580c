/*
 * Keeps a folder's number and name in two child values, which the accessors look up by PIT on each
 * call. No copy is held beside them, so a value loaded from a backup and one set by the message
 * area are seen alike.
 */
#include "items/messages/MsgFolder.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
// Both values belong to the folder exactly once.
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_FOLDER_ID, "sms_folder_id", VT_I4, 1, 1),
    VALUE_ROW(PIT_FOLDER_NAME, "sms_folder_name", VT_BSTR, 1, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CMsgFolder, CObjectPhoneItem, kRows)

void CMsgFolder::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

int CMsgFolder::GetFolderId() const {
  const auto* child = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_FOLDER_ID));
  return child ? child->GetLong() : 0;
}

void CMsgFolder::SetFolderId(int id) {
  if (auto* child = static_cast<CPropertyPhoneItem*>(FindChild(PIT_FOLDER_ID))) SetRead(*child, LONG{id});
}

BSTR CMsgFolder::GetFolderName() const {
  const auto* child = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_FOLDER_NAME));
  return child ? child->GetString() : BSTR(u"");
}

void CMsgFolder::SetFolderName(const BSTR& name) {
  if (auto* child = static_cast<CPropertyPhoneItem*>(FindChild(PIT_FOLDER_NAME))) SetRead(*child, name);
}

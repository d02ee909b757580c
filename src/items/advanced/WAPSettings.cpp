#include "items/advanced/WAPSettings.h"
#include "items/ChildIterator.h"
#include "items/CsvFile.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/advanced/WAPBearer.h"
#include "items/advanced/WAPSettingGroup.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_WAP_ACTIVE_GROUP, "wap_active_group", VT_I4, 1, 1),
    OBJECT_ROW(PIT_WAP_SETTING_GROUP, "wap_setting_group", CWAPSettingGroup, 0, kUnlimited),
    OBJECT_ROW(PIT_WAP_BEARER, "wsg_bearer", CWAPBearer, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPSettings, CObjectPhoneItem, kRows)

void CWAPSettings::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_WAP_SETTING_GROUP}, {PIT_WAP_BEARER}};
  if (BeginCollectionLoad(file, true)) {
    LoadRecords(file, kKinds);
    // A bearer line without its setting group belongs to the group of its place among the bearers.
    int place = 0;
    CChildIterator bearers(*this, PIT_WAP_BEARER);
    while (CPhoneItem* bearer = bearers.Next()) static_cast<CWAPBearer&>(*bearer).SetSettingGroupIfMissing(place++);
    SetStatus(ITEM_READ);
  }
  file.LeaveObject(*this);
}

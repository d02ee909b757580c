#include "items/advanced/GprsSettingGroup.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_GPRS_SG_ACCESS_POINT_NAME, "PIT_GPRS_SG_ACCESS_POINT_NAME", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_GPRS_SG_SET_NAME, "PIT_GPRS_SG_SET_NAME", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_GPRS_SG_ACTIVE_SET_VALUE, "PIT_GPRS_SG_ACTIVE_SET_VALUE", VT_I4, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CGprsSettingGroup, CObjectPhoneItem, kRows)

void CGprsSettingGroup::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

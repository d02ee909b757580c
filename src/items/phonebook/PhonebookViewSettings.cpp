#include "items/phonebook/PhonebookViewSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_PB_VIEW_STATE, "phonebook_view_State", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CPhonebookViewSettings, CObjectPhoneItem, kRows)

void CPhonebookViewSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

#include "items/settings/MmsSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_MMS_ALLOW_MMS, "mms_allow_mms", VT_I4, 0, 1),
    VALUE_ROW(PIT_MMS_INCOMING_MMS, "mms_incoming_mms", VT_I4, 0, 1),
    VALUE_ROW(PIT_MMS_ALLOW_ADVERTS, "mms_allow_adverts", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_MMS_SAVE_SENT_MESSAGES, "mms_save_sent_messages", VT_BOOL, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CMmsSettings, CObjectPhoneItem, kRows)

void CMmsSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

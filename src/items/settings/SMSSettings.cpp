#include "items/settings/SMSSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/settings/SMSGSMParameters.h"
#include "items/settings/SMSTDMAParameters.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_SMSSETTINGS_CELLINFO, "smssettings_cell_info", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_SMSSETTINGS_REPLYPATH, "smssettings_replypath", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_SMSSETTINGS_CONF_REQUEST, "smssettings_confreq", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_SMSSETTINGS_GPRS_ALLOWED, "smssettings_gprs_allowed", VT_BOOL, 0, 1),
    OBJECT_ROW(PIT_SMSGSMSETTINGS, "smsgsmsettings", CSMSGSMParameters, 0, kUnlimited),
    OBJECT_ROW(PIT_SMSTDMASETTINGS, "smstdmasettings", CSMSTDMAParameters, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSSettings, CObjectPhoneItem, kRows)

void CSMSSettings::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}

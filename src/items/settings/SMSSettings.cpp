#include "items/settings/SMSSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/settings/SMSGSMParameters.h"
#include "items/settings/SMSTDMAParameters.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_SMSSETTINGS_CELLINFO, "PIT_SMSSETTINGS_CELLINFO", "smssettings_cell_info", VT_BOOL, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSSETTINGS_REPLYPATH, "PIT_SMSSETTINGS_REPLYPATH", "smssettings_replypath", VT_BOOL, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSSETTINGS_CONF_REQUEST, "PIT_SMSSETTINGS_CONF_REQUEST", "smssettings_confreq", VT_BOOL, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSSETTINGS_GPRS_ALLOWED, "PIT_SMSSETTINGS_GPRS_ALLOWED", "smssettings_gprs_allowed", VT_BOOL, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSGSMSETTINGS, "PIT_SMSGSMSETTINGS", "smsgsmsettings", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CSMSGSMParameters), 0},
    {PIT_SMSTDMASETTINGS, "PIT_SMSTDMASETTINGS", "smstdmasettings", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CSMSTDMAParameters), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSSettings, CObjectPhoneItem, kRows)

void CSMSSettings::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_SMSGSMSETTINGS}, {PIT_SMSTDMASETTINGS}};
  LoadCollection(file, kKinds, true);
}

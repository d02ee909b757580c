#include "items/settings/SMSGSMParameters.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_SMSGSM_NAME, "PIT_SMSGSM_NAME", "smsgsmsettings_name", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSGSM_DESTADDRESS, "PIT_SMSGSM_DESTADDRESS", "smsgsmsettings_destination_address", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSGSM_SERVICECENTER, "PIT_SMSGSM_SERVICECENTER", "smsgsmsettings_service_center", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSGSM_PROCOLID, "PIT_SMSGSM_PROCOLID", "smsgsmsettings_protocol_id", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSGSM_DATACODING, "PIT_SMSGSM_DATACODING", "smsgsmsettings_data_coding", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSGSM_VALIDITYPERIOD, "PIT_SMSGSM_VALIDITYPERIOD", "smsgsmsettings_validity_period", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSGSMParameters, CObjectPhoneItem, kRows)

void CSMSGSMParameters::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

#include "items/settings/SMSGSMParameters.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_SMSGSM_NAME, "smsgsmsettings_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSGSM_DESTADDRESS, "smsgsmsettings_destination_address", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSGSM_SERVICECENTER, "smsgsmsettings_service_center", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSGSM_PROCOLID, "smsgsmsettings_protocol_id", VT_I4, 0, 1),
    VALUE_ROW(PIT_SMSGSM_DATACODING, "smsgsmsettings_data_coding", VT_I4, 0, 1),
    VALUE_ROW(PIT_SMSGSM_VALIDITYPERIOD, "smsgsmsettings_validity_period", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSGSMParameters, CObjectPhoneItem, kRows)

void CSMSGSMParameters::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

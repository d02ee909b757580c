#include "items/phonebook/Contact.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CONTACT_NAME, "PIT_CONTACT_NAME", "contact_name", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_ADDITIONAL_NAME, "PIT_CONTACT_ADDITIONAL_NAME", "contact_additional_name", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_NOTE, "PIT_CONTACT_NOTE", "contact_note", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_EMAIL_ADDRESS, "PIT_CONTACT_EMAIL_ADDRESS", "contact_address", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_POST_ADDRESS, "PIT_CONTACT_POST_ADDRESS", "contact_postal_address", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_VM_PASSWORD, "PIT_CONTACT_VM_PASSWORD", "contact_vm_password", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_STANDARD_NUMBER, "PIT_CONTACT_STANDARD_NUMBER", "contact_standard_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_HOME_NUMBER, "PIT_CONTACT_HOME_NUMBER", "contact_home_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_MOBILE_NUMBER, "PIT_CONTACT_MOBILE_NUMBER", "contact_mobile_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_FAX_NUMBER, "PIT_CONTACT_FAX_NUMBER", "contact_fax_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_CAR_NUMBER, "PIT_CONTACT_CAR_NUMBER", "contact_car_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_WORK_NUMBER, "PIT_CONTACT_WORK_NUMBER", "contact_work_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_OFFICE_NUMBER, "PIT_CONTACT_OFFICE_NUMBER", "contact_office_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_PAGER_NUMBER, "PIT_CONTACT_PAGER_NUMBER", "contact_pager_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_VOICETAG_ID, "PIT_CONTACT_VOICETAG_ID", "contact_voicetag_id", VT_I4, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_GROUP_ID, "PIT_CONTACT_GROUP_ID", "contact_group_id", VT_I4, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_MODEM_NUMBER, "PIT_CONTACT_MODEM_NUMBER", "contact_modem_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_PHONE_NUMBER, "PIT_CONTACT_PHONE_NUMBER", "contact_phone_number", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_RING_TONE_ID, "PIT_CONTACT_RING_TONE_ID", "contact_ringtone_id", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_CALL_COUNT, "PIT_CONTACT_CALL_COUNT", "contact_call_count", VT_I4, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_CALL_COST, "PIT_CONTACT_CALL_COST", "contact_call_cost", VT_I4, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_FORWARDING_INFO, "PIT_CONTACT_FORWARDING_INFO", "contact_forwarding_info", VT_I4, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_VIBRA_ID, "PIT_CONTACT_VIBRA_ID", "contact_vibra_id", VT_I4, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CONTACT_WEB_ADDRESS, "PIT_CONTACT_WEB_ADDRESS", "contact_web_address", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CContact, CObjectPhoneItem, kRows)

void CContact::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

#include "items/settings/EaseOfUse.h"
#include "items/Pits.h"
#include "items/phonebook/PhonebookViewSettings.h"
#include "items/settings/AnyKeyAnswer.h"
#include "items/settings/CallRegisterLists.h"
#include "items/settings/MmsSettings.h"
#include "items/settings/SMSSettings.h"
#include "items/settings/VoiceMailBoxNumber.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_VOICE_MAIL_BOX, "PIT_VOICE_MAIL_BOX", "voice_mailbox", VT_ITEM, 1, 1, RUNTIME_CLASS(CVoiceMailBoxNumber), 0},
    {PIT_SMSSETTINGS, "PIT_SMSSETTINGS", "sms_settings", VT_ITEM, 1, 1, RUNTIME_CLASS(CSMSSettings), 0},
    {PIT_CALL_REGISTER_LISTS, "PIT_CALL_REGISTER_LISTS", "PIT_CALL_REGISTER_LISTS", VT_ITEM, 1, 1, RUNTIME_CLASS(CCallRegisterLists), 0},
    {PIT_ANY_KEY_ANSWER, "PIT_ANY_KEY_ANSWER", "PIT_ANY_KEY_ANSWER", VT_ITEM, 1, 1, RUNTIME_CLASS(CAnyKeyAnswer), 0},
    {PIT_PB_VIEW_SETTINGS, "PIT_PB_VIEW_SETTINGS", "PIT_PB_VIEW_SETTINGS", VT_ITEM, 1, 1, RUNTIME_CLASS(CPhonebookViewSettings), 0},
    {PIT_MMS, "PIT_MMS", "PIT_MMS", VT_ITEM, 1, 1, RUNTIME_CLASS(CMmsSettings), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CEaseOfUse, CObjectPhoneItem, kRows)

void CEaseOfUse::ReadFromPhone(CTaskContext& ctx) { ReadGroupFromPhone(ctx); }

void CEaseOfUse::WriteToPhone(CTaskContext& ctx) { WriteGroupToPhone(ctx); }

void CEaseOfUse::EraseFromPhone(CTaskContext& ctx) { EraseGroupFromPhone(ctx); }

/*
 * Puts six settings items under one group item, each row tying a PIT and a name to the class that
 * handles it. The group adds no reading or writing of its own: that comes from CGroupPhoneItem and
 * from the child classes.
 */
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
    OBJECT_ROW(PIT_VOICE_MAIL_BOX, "voice_mailbox", CVoiceMailBoxNumber, 1, 1),
    OBJECT_ROW(PIT_SMSSETTINGS, "sms_settings", CSMSSettings, 1, 1),
    OBJECT_ROW(PIT_CALL_REGISTER_LISTS, "PIT_CALL_REGISTER_LISTS", CCallRegisterLists, 1, 1),
    OBJECT_ROW(PIT_ANY_KEY_ANSWER, "PIT_ANY_KEY_ANSWER", CAnyKeyAnswer, 1, 1),
    OBJECT_ROW(PIT_PB_VIEW_SETTINGS, "PIT_PB_VIEW_SETTINGS", CPhonebookViewSettings, 1, 1),
    OBJECT_ROW(PIT_MMS, "PIT_MMS", CMmsSettings, 1, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CEaseOfUse, CGroupPhoneItem, kRows)

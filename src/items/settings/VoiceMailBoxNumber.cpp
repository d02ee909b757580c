#include "items/settings/VoiceMailBoxNumber.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_VOICE_MAIL_BOX_NUMBER, "voicemailboxnumber", VT_BSTR, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMailBoxNumber, CObjectPhoneItem, kRows)

void CVoiceMailBoxNumber::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

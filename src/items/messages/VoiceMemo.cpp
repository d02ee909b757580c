#include "items/messages/VoiceMemo.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/messages/VoiceMemoSample.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_VOICE_MEMO_TITLE, "PIT_VOICE_MEMO_TITLE", "voicememo_alarmtitle", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_VOICE_MEMO_RECORD_TIME, "PIT_VOICE_MEMO_RECORD_TIME", "voicememo_recordtime", VT_DATE, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_VOICE_MEMO_ALARM_STATUS, "PIT_VOICE_MEMO_ALARM_STATUS", "voicememo_alarmstatus", VT_BOOL, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_VOICE_MEMO_ALARM_TIME, "PIT_VOICE_MEMO_ALARM_TIME", "voicememo_alarmtime", VT_DATE, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_VOICE_MEMO_VOICE_SAMPLE, "PIT_VOICE_MEMO_VOICE_SAMPLE", "PIT_VOICE_MEMO_VOICE_SAMPLE", VT_ARRAY | VT_UI1, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_VOICE_MEMO_SAMPLE, "PIT_VOICE_MEMO_SAMPLE", "voicememo_voicesample", VT_ITEM, 0, 1, RUNTIME_CLASS(CVoiceMemoSample), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMemo, CObjectPhoneItem, kRows)

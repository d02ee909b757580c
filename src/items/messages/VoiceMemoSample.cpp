#include "items/messages/VoiceMemoSample.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_VOICE_MEMO_SAMPLE_TITLE, "PIT_VOICE_MEMO_SAMPLE_TITLE", "PIT_VOICE_MEMO_SAMPLE_TITLE", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_VOICE_MEMO_SAMPLE_BYTES, "PIT_VOICE_MEMO_SAMPLE_BYTES", "PIT_VOICE_MEMO_SAMPLE_BYTES", VT_ARRAY | VT_UI1, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_VOICE_MEMO_FILENAME, "PIT_VOICE_MEMO_FILENAME", "PIT_VOICE_MEMO_FILENAME", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMemoSample, CObjectPhoneItem, kRows)

#include "items/messages/VoiceMemos.h"
#include "items/Pits.h"
#include "items/messages/VoiceMemo.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_VOICE_MEMO, "voicememo", CVoiceMemo, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMemos, CObjectPhoneItem, kRows)

void CVoiceMemos::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file);
}

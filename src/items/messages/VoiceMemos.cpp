#include "items/messages/VoiceMemos.h"
#include "items/Pits.h"
#include "items/messages/VoiceMemo.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_VOICE_MEMO, "PIT_VOICE_MEMO", "voicememo", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CVoiceMemo), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMemos, CObjectPhoneItem, kRows)

void CVoiceMemos::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_VOICE_MEMO}};
  LoadCollection(file, kKinds);
}

#include "items/messages/VoiceMemo.h"
#include "items/CsvFile.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/messages/VoiceMemoSample.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_VOICE_MEMO_TITLE, "voicememo_alarmtitle", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_VOICE_MEMO_RECORD_TIME, "voicememo_recordtime", VT_DATE, 0, 1),
    VALUE_ROW(PIT_VOICE_MEMO_ALARM_STATUS, "voicememo_alarmstatus", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_VOICE_MEMO_ALARM_TIME, "voicememo_alarmtime", VT_DATE, 0, 1),
    VALUE_ROW(PIT_VOICE_MEMO_VOICE_SAMPLE, "PIT_VOICE_MEMO_VOICE_SAMPLE", VT_ARRAY | VT_UI1, 0, 1),
    OBJECT_ROW(PIT_VOICE_MEMO_SAMPLE, "voicememo_voicesample", CVoiceMemoSample, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMemo, CObjectPhoneItem, kRows)

void CVoiceMemo::LoadFromCsv(CCsvFile& file) {
  file.EnterObject(*this);
  if (file.IsInsideRoot()) {
    RemoveOptionalChildren();
    file.ReadProperties(*this);
    // Older backups kept the title and the sound on the memo line; in memory they are the sample's.
    BSTR title;
    VARIANT sound;
    bool hasSound = false;
    for (std::size_t index = 0; index < GetChildCount();) {
      const auto& child = static_cast<const CPropertyPhoneItem&>(*GetChild(index));
      if (child.GetPit() == PIT_VOICE_MEMO_TITLE) {
        title = child.GetString();
      } else if (child.GetPit() == PIT_VOICE_MEMO_VOICE_SAMPLE) {
        sound = child.GetVariant();
        hasSound = true;
      } else {
        ++index;
        continue;
      }
      RemoveChild(index);
    }
    if (title.Length() > 0 && hasSound) {
      AddSample(title, sound);
    } else if (file.ReadFollowingLine(PIT_VOICE_MEMO_SAMPLE)) {
      if (CPhoneItem* sample = AddChild(PIT_VOICE_MEMO_SAMPLE)) sample->LoadFromCsv(file);
    } else if (hasSound) {
      AddSample(title, sound);
    }
    SetStatus(ITEM_READ);
  }
  file.LeaveObject(*this);
}

void CVoiceMemo::AddSample(const BSTR& title, const VARIANT& sound) {
  auto& sample = static_cast<CObjectPhoneItem&>(*AddChild(PIT_VOICE_MEMO_SAMPLE));
  if (title.Length() > 0)
    static_cast<CPropertyPhoneItem&>(*sample.AddChild(PIT_VOICE_MEMO_SAMPLE_TITLE)).SetString(title, ITEM_READ, S_OK, -1);
  static_cast<CPropertyPhoneItem&>(*sample.AddChild(PIT_VOICE_MEMO_SAMPLE_BYTES)).SetVariant(sound, ITEM_READ, S_OK, -1);
  sample.SetStatus(ITEM_READ);
}

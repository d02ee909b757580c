/*
 * Moves one voice memo between the backup, the item tree and the phone. The memo itself holds
 * record time and alarm; title and sound belong to a sample child, which reads and writes its part
 * through the same details object. Loading accepts memo lines that carry title and sound
 * themselves as well as a sample line that follows. Writing fills the details of a new memo object
 * first and hands the memo to the service last.
 */
#include "items/messages/VoiceMemo.h"
#include "items/CsvFile.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/ChildIterator.h"
#include "items/QclCalls.h"
#include "items/messages/VoiceMemoSample.h"
#include "qcl/QclVoiceMemo.h"

namespace {
// The title and the array value are there for older memo lines: LoadFromCsv takes both off the
// memo again and keeps them in a sample.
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
    // Clears what an earlier load or read left, so old values do not mix with those of this line.
    RemoveOptionalChildren();
    file.ReadProperties(*this);
    // Older backups kept the title and the sound on the memo line; in memory they are the sample's.
    BSTR title;
    VARIANT sound;
    // Kept apart from the sound itself, so a value that is present but empty still counts as
    // present.
    bool hasSound = false;
    // The index moves on just when the child stays. Removing the title at 0 brings the next value
    // to 0, and a raised index would skip it.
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
    // Title and sound together make a complete sample. Otherwise a following sample line is
    // preferred, and a sound without a title is used when there is no such line. A title alone
    // gives no sample.
    if (title.Length() > 0 && hasSound) {
      AddSample(title, sound);
    } else if (file.ReadFollowingLine(PIT_VOICE_MEMO_SAMPLE)) {
      if (CPhoneItem* sample = AddChild(PIT_VOICE_MEMO_SAMPLE)) sample->LoadFromCsv(file);
    } else if (hasSound) {
      // The title is empty here, as a sound with a title was taken by the first case; AddSample
      // then leaves the title child out.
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

void CVoiceMemo::ReadFromQclMemo(CTaskContext& ctx, IQclVoiceMemoDetails& details) {
  // The value by reference: it is read once the call that fills it has run.
  const auto store = [&](HRESULT hr, int pit, const auto& value) {
    // A value that fails is reported and gets no child; the other values are still read.
    if (FAILED(hr))
      ctx.ReportFailure(hr, GetPit());
    else if (auto* child = AddChildAs<CPropertyPhoneItem>(pit))
      SetRead(*child, value);
  };
  DATE recordTime = 0, alarmTime = 0;
  VARIANT_BOOL alarm = VARIANT_FALSE;
  store(details.GetRecordTime(&recordTime), PIT_VOICE_MEMO_RECORD_TIME, recordTime);
  store(details.GetAlarmStatus(&alarm), PIT_VOICE_MEMO_ALARM_STATUS, alarm);
  store(details.GetAlarmTime(&alarmTime), PIT_VOICE_MEMO_ALARM_TIME, alarmTime);
  if (auto* sample = AddChildAs<CVoiceMemoSample>(PIT_VOICE_MEMO_SAMPLE)) sample->ReadFromQclDetails(ctx, details);
  ctx.MarkInMemory(GetPit());
  SetStatus(ITEM_READ);
}

void CVoiceMemo::WriteMemoToPhone(CTaskContext& ctx, int) {
  using tsl::com::ComPtr;
  // The null pointer is what remains when the service cannot be had, and the memo is then left
  // unwritten.
  const ComPtr<IQclVoiceMemoService> service =
      Guarded(ctx, GetPit(), ComPtr<IQclVoiceMemoService>(), [&] { return TaskService<IQclVoiceMemoService>(ctx); });
  if (!service) return;
  // A memo that cannot even be made is one the phone will not get: that is told too.
  ComPtr<IQclVoiceMemo> memo;
  if (const HRESULT hr = CreateQclObject(CLSID_QclVoiceMemo, memo); FAILED(hr)) {
    ctx.ReportFailure(hr, GetPit());
    return;
  }
  Guarded(ctx, GetPit(), [&] {
    ComPtr<IUnknown> object;
    if (const HRESULT hr = memo->GetDetails(&object); FAILED(hr)) {
      ctx.ReportFailure(hr, GetPit());
      return;
    }
    const ComPtr<IQclVoiceMemoDetails> details = QueryQclInterface<IQclVoiceMemoDetails>(object.Get());
    // Visits just the property children, which the cast below relies on; the sample is an object
    // and is written after the loop.
    CChildIterator values(*this, RUNTIME_CLASS(CPropertyPhoneItem));
    while (CPhoneItem* child = values.Next()) {
      auto& value = static_cast<CPropertyPhoneItem&>(*child);
      const auto put = [&](auto call) { PutChosenValue(ctx, value, GetPit(), call); };
      switch (value.GetPit()) {
        // A DATE is a double, so both times go through GetDouble.
        case PIT_VOICE_MEMO_RECORD_TIME: put([&] { return details->PutRecordTime(value.GetDouble()); }); break;
        // VARIANT_BOOL is a 16-bit value with -1 for true, hence GetShort.
        case PIT_VOICE_MEMO_ALARM_STATUS: put([&] { return details->PutAlarmStatus(value.GetShort()); }); break;
        case PIT_VOICE_MEMO_ALARM_TIME: put([&] { return details->PutAlarmTime(value.GetDouble()); }); break;
        default: break;
      }
    }
    if (auto* sample = static_cast<CVoiceMemoSample*>(FindChild(PIT_VOICE_MEMO_SAMPLE)))
      sample->WriteToQclDetails(ctx, *details);
    SHORT id = 0;
    // Comes after the values and the sample are in the details, because this call hands the
    // finished memo over. The memo counts as written when it succeeds.
    if (const HRESULT hr = service->AddMemo(memo.Get(), &id); FAILED(hr))
      ctx.ReportFailure(hr, GetPit());
    else
      SetStatus(ITEM_WRITTEN);
  });
}

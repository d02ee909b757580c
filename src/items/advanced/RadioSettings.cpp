#include "items/advanced/RadioSettings.h"

#include <array>
#include <string>
#include <vector>

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/RecordFailure.h"
#include "items/advanced/RadioChannel.h"
#include "items/advanced/RadioChannelSet.h"
#include "items/settings/SettingCalls.h"
#include "platform/safearray.h"
#include "qcl/QclRadio.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_RADIO_CHANNEL, "radio_channel", CRadioChannel, 0, kUnlimited),
    OBJECT_ROW(PIT_RADIO_CHANNEL_SET, "radio_channel_set", CRadioChannelSet, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;
}  // namespace

IMPLEMENT_PHONE_ITEM(CRadioSettings, CObjectPhoneItem, kRows)

void CRadioSettings::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}

void CRadioSettings::CountEraseWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

// One unit for the channels, one for the sets.
void CRadioSettings::CountReadWork(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  ctx.AddToProgressTotal(1);
  ctx.AddToProgressTotal(1);
}

// The clear, then one unit per set.
void CRadioSettings::CountWriteWork(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  CountEraseWork(ctx);
  int sets = 0;
  CChildIterator it(*this, PIT_RADIO_CHANNEL_SET);
  while (it.Next()) ++sets;
  ctx.AddToProgressTotal(sets);
}

template <class Work>
void CRadioSettings::WithRadio(CTaskContext& ctx, Work work) {
  if (!IsChosen(ctx)) return;
  const ComPtr<IQclRadioService> radio =
      Guarded(ctx, PIT_RADIO_SETTINGS, ComPtr<IQclRadioService>(), [&] { return TaskService<IQclRadioService>(ctx); });
  if (radio) Guarded(ctx, PIT_RADIO_SETTINGS, [&] { work(*radio); });
}

void CRadioSettings::ReadFromPhone(CTaskContext& ctx) {
  WithRadio(ctx, [&](IQclRadioService& radio) { Read(ctx, radio); });
}

void CRadioSettings::EraseFromPhone(CTaskContext& ctx) {
  WithRadio(ctx, [&](IQclRadioService& radio) { Clear(ctx, radio); });
}

void CRadioSettings::WriteToPhone(CTaskContext& ctx) {
  WithRadio(ctx, [&](IQclRadioService& radio) { Write(ctx, radio); });
}

// ---- reading ----

void CRadioSettings::Read(CTaskContext& ctx, IQclRadioService& radio) {
  if (const HRESULT hr = radio.LoadSettings(); FAILED(hr)) ctx.ReportFailure(hr, PIT_RADIO_SETTINGS);
  if (ReadChannels(ctx, radio)) ReadSets(ctx, radio);
}

bool CRadioSettings::ReadChannels(CTaskContext& ctx, IQclRadioService& radio) {
  SHORT count = 0;
  if (const HRESULT hr = radio.GetChannelCount(&count); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_RADIO_SETTINGS);
  } else {
    for (SHORT position = 0; position < count; ++position) {
      if (position == 0) ctx.ReportProgress(PIT_RADIO_SETTINGS, 0);
      ComPtr<IQclRadioChannel> channel;
      const HRESULT hr = radio.GetChannel(position, &channel);
      if (!GotObjectOrReport(ctx, hr, static_cast<bool>(channel), PIT_RADIO_SETTINGS)) return false;
      auto* record = AddChildAs<CRadioChannel>(PIT_RADIO_CHANNEL);
      if (!record) throw CHRException(E_POINTER);
      record->ReadChannel(ctx, *channel);
    }
  }
  ctx.ReportProgress(PIT_RADIO_SETTINGS, 1);
  return true;
}

void CRadioSettings::ReadSets(CTaskContext& ctx, IQclRadioService& radio) {
  SHORT count = 0;
  if (const HRESULT hr = radio.GetChannelSetCount(&count); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_RADIO_SETTINGS);
  } else {
    for (SHORT position = 0; position < count; ++position) {
      ComPtr<IQclRadioChannelSet> set;
      const HRESULT hr = radio.GetChannelSet(position, &set);
      if (!GotObjectOrReport(ctx, hr, static_cast<bool>(set), PIT_RADIO_SETTINGS)) return;
      auto* record = AddChildAs<CRadioChannelSet>(PIT_RADIO_CHANNEL_SET);
      if (!record) throw CHRException(E_POINTER);
      record->ReadChannelSet(ctx, *set);
    }
  }
  ctx.ReportProgress(PIT_RADIO_SETTINGS, 1);
}

// ---- erasing ----

void CRadioSettings::Clear(CTaskContext& ctx, IQclRadioService& radio) {
  ctx.ReportProgress(PIT_RADIO_SETTINGS, 0);
  if (const HRESULT hr = radio.ClearSettings(); FAILED(hr)) ctx.ReportFailure(hr, PIT_RADIO_SETTINGS);
  ctx.ReportProgress(PIT_RADIO_SETTINGS, 1);
}

// ---- writing ----

// Creates the memory's channels on the phone, each once, and remembers the index the phone
// gave each, which the sets then put into their positions.
class CRadioSettings::CChannelWriter {
 public:
  CChannelWriter(CTaskContext& ctx, IQclRadioService& radio, const CObjectPhoneItem& settings) : ctx_(ctx), radio_(radio) {
    firstWithIndex_.fill(-1);
    CChildIterator it(settings, PIT_RADIO_CHANNEL);
    while (auto* channel = static_cast<CRadioChannel*>(it.Next())) {
      // Set positions are bytes and 255 is an empty one, so only 0 .. 254 can be named.
      const auto index = static_cast<SHORT>(channel->GetChannelIndex());
      if (index >= 0 && index < QCL_RADIO_EMPTY_POSITION && firstWithIndex_[static_cast<std::size_t>(index)] < 0)
        firstWithIndex_[static_cast<std::size_t>(index)] = static_cast<int>(channels_.size());
      channels_.push_back({channel});
    }
  }

  // Puts the channels the set names into the phone's set from position 0, creating each that
  // is not on the phone yet. A position that cannot be filled ends the set, and is reported.
  void FillSet(const CRadioChannelSet& set, IQclRadioChannelSet& phoneSet) {
    const auto* value = static_cast<const CPropertyPhoneItem*>(set.FindChild(PIT_RCS_CHANNELS));
    const std::unique_ptr<SAFEARRAY> bytes = value ? value->GetArray() : nullptr;
    if (!bytes || bytes->Vartype() != VT_UI1) {
      ctx_.ReportFailure(DISP_E_TYPEMISMATCH, PIT_RADIO_CHANNEL_SET);
      return;
    }
    void* raw = nullptr;
    if (FAILED(SafeArrayAccessData(bytes.get(), &raw))) _com_issue_error(E_UNEXPECTED);
    const auto* data = static_cast<const BYTE*>(raw);
    SHORT position = 0;
    for (ULONG i = 0; i < bytes->Count(); ++i) {
      const BYTE index = data[i];
      // An empty position, or one naming a channel memory does not have, holds nothing to write.
      if (index == QCL_RADIO_EMPTY_POSITION || firstWithIndex_[index] < 0) continue;
      Channel& channel = channels_[static_cast<std::size_t>(firstWithIndex_[index])];
      if (channel.state == State::Refused) continue;  // reported when it was refused
      if (channel.state == State::Pending && !Create(channel)) break;
      if (const HRESULT hr = phoneSet.SetChannel(position, channel.phoneIndex); FAILED(hr)) {
        ctx_.ReportFailure(hr, PIT_RADIO_CHANNEL_SET);
        break;
      }
      ++position;
    }
    SafeArrayUnaccessData(bytes.get());
  }

  // Every channel that no written set named: it is kept on the phone all the same.
  void CreateTheRest() {
    for (Channel& channel : channels_)
      if (channel.state == State::Pending) Create(channel);
  }

 private:
  enum class State { Pending, Created, Refused };
  struct Channel {
    CRadioChannel* item;
    State state = State::Pending;
    SHORT phoneIndex = 0;
  };

  bool Create(Channel& channel) {
    channel.state = State::Refused;
    ComPtr<IQclRadioChannel> made;
    const HRESULT hr = radio_.CreateChannel(&made);
    if (!GotObjectOrReport(ctx_, hr, static_cast<bool>(made), PIT_RADIO_CHANNEL)) return false;
    channel.item->FillChannel(ctx_, *made);
    if (const HRESULT got = made->GetIndex(&channel.phoneIndex); FAILED(got)) {
      ctx_.ReportFailure(got, PIT_RADIO_CHANNEL);
      return false;
    }
    channel.state = State::Created;
    return true;
  }

  CTaskContext& ctx_;
  IQclRadioService& radio_;
  std::vector<Channel> channels_;
  std::array<int, QCL_RADIO_EMPTY_POSITION> firstWithIndex_{};  // by channel index: into channels_
};

void CRadioSettings::Write(CTaskContext& ctx, IQclRadioService& radio) {
  if (const HRESULT hr = radio.LoadSettings(); FAILED(hr)) ctx.ReportFailure(hr, PIT_RADIO_SETTINGS);
  // Asked before the clear: a phone that cannot say how many sets it has keeps what it holds.
  SHORT phoneSets = 0;
  if (const HRESULT hr = radio.GetChannelSetCount(&phoneSets); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_RADIO_CHANNEL);
    return;
  }
  Clear(ctx, radio);
  CChannelWriter writer(ctx, radio, *this);
  CChildIterator sets(*this, PIT_RADIO_CHANNEL_SET);
  const CPhoneItem* set = sets.Next();
  if (set) ctx.ReportProgress(PIT_RADIO_SETTINGS, 0);
  // Memory set k goes into phone set k; the phone has no room for the sets after its last.
  for (SHORT k = 0; set && k < phoneSets; ++k, set = sets.Next()) {
    ComPtr<IQclRadioChannelSet> phoneSet;
    const HRESULT hr = radio.GetChannelSet(k, &phoneSet);
    if (!GotObjectOrReport(ctx, hr, static_cast<bool>(phoneSet), PIT_RADIO_CHANNEL)) continue;
    writer.FillSet(static_cast<const CRadioChannelSet&>(*set), *phoneSet);
    ctx.ReportProgress(PIT_RADIO_SETTINGS, 1);
  }
  // A phone with fewer sets than memory: the rest cannot be written, and that is said.
  for (SHORT k = phoneSets; set; ++k, set = sets.Next())
    ReportRecordFailure(ctx, DISP_E_BADINDEX, PIT_RADIO_CHANNEL_SET,
                        "radio channel set " + std::to_string(k) + " " +
                            QuotedTextOf(static_cast<const CObjectPhoneItem&>(*set), PIT_RCS_NAME) +
                            " was not written, the phone has " + std::to_string(phoneSets) + " set(s)");
  writer.CreateTheRest();
  if (const HRESULT hr = radio.SaveSettings(); FAILED(hr))
    ctx.ReportFailure(hr, PIT_RADIO_SETTINGS);
  else
    SetStatus(ITEM_WRITTEN);
}

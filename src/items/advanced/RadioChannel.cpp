/*
 * Carries one FM channel between a phone object and child values. Reading takes all five values,
 * while writing puts just the name and frequency into a channel the caller has created. The caller
 * then asks the phone for the index it gave, and the index kept here serves to match the channel
 * with set positions in memory.
 */
#include "items/advanced/RadioChannel.h"

#include <cmath>

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "qcl/QclRadio.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_RC_INDEX, "radio_channel_index", VT_I4, 0, 1),
    VALUE_ROW(PIT_RC_NAME, "radio_channel_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_RC_FREQUENCY, "radio_channel_frequency", VT_R8, 0, 1),
    VALUE_ROW(PIT_RC_STEREO, "radio_channel_stereo", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_RC_RDS, "radio_channel_rds", VT_BOOL, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CRadioChannel, CObjectPhoneItem, kRows)

void CRadioChannel::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CRadioChannel::ReadChannel(CTaskContext& ctx, IQclRadioChannel& channel) {
  SHORT index = 0;
  HRESULT hr = channel.GetIndex(&index);
  KeepReadOrReport(ctx, *this, PIT_RC_INDEX, hr, static_cast<LONG>(index));
  BSTR name;
  hr = channel.GetName(&name);
  KeepReadOrReport(ctx, *this, PIT_RC_NAME, hr, name);
  // The phone keeps a float; memory keeps it to one decimal, so 98.96 (as a float) is 99.0.
  float frequency = 0;
  hr = channel.GetFrequency(&frequency);
  // Adding half before the cut rounds to the nearest tenth for values from zero up: 104.25 gives
  // 1042.5, then 1043, then 104.3.
  KeepReadOrReport(ctx, *this, PIT_RC_FREQUENCY, hr, std::trunc(static_cast<double>(frequency) * 10 + 0.5) * 0.1);
  VARIANT_BOOL flag = VARIANT_FALSE;
  hr = channel.GetStereo(&flag);
  KeepReadOrReport(ctx, *this, PIT_RC_STEREO, hr, static_cast<SHORT>(flag));
  // Reset so that the stereo answer cannot stand in for an RDS value.
  flag = VARIANT_FALSE;
  hr = channel.GetRds(&flag);
  KeepReadOrReport(ctx, *this, PIT_RC_RDS, hr, static_cast<SHORT>(flag));
  ctx.MarkInMemory(PIT_RADIO_CHANNEL);
  SetStatus(ITEM_READ);
}

void CRadioChannel::FillChannel(CTaskContext& ctx, IQclRadioChannel& channel) {
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    auto& value = static_cast<CPropertyPhoneItem&>(*GetChild(i));
    if (value.GetPit() == PIT_RC_FREQUENCY)
      PutChosenValue(ctx, value, PIT_RADIO_CHANNEL,
                     [&] { return channel.SetFrequency(static_cast<float>(value.GetDouble())); });
    else if (value.GetPit() == PIT_RC_NAME)
      PutChosenValue(ctx, value, PIT_RADIO_CHANNEL, [&] { return channel.SetName(value.GetString()); });
  }
  SetStatus(ITEM_WRITTEN);
}

// Without an index the channel falls outside the 0 to 254 that a set can name, so no set position
// leads to it, but the radio settings still create it on the phone.
LONG CRadioChannel::GetChannelIndex() const {
  const auto* index = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_RC_INDEX));
  return index ? index->GetLong() : QCL_RADIO_EMPTY_POSITION;
}

#include "items/advanced/RadioSettings.h"
#include "items/Pits.h"
#include "items/advanced/RadioChannel.h"
#include "items/advanced/RadioChannelSet.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_RADIO_CHANNEL, "PIT_RADIO_CHANNEL", "radio_channel", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CRadioChannel), 0},
    {PIT_RADIO_CHANNEL_SET, "PIT_RADIO_CHANNEL_SET", "radio_channel_set", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CRadioChannelSet), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CRadioSettings, CObjectPhoneItem, kRows)

void CRadioSettings::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_RADIO_CHANNEL}, {PIT_RADIO_CHANNEL_SET}};
  LoadCollection(file, kKinds, true);
}

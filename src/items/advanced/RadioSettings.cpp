#include "items/advanced/RadioSettings.h"
#include "items/Pits.h"
#include "items/advanced/RadioChannel.h"
#include "items/advanced/RadioChannelSet.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_RADIO_CHANNEL, "radio_channel", CRadioChannel, 0, kUnlimited),
    OBJECT_ROW(PIT_RADIO_CHANNEL_SET, "radio_channel_set", CRadioChannelSet, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CRadioSettings, CObjectPhoneItem, kRows)

void CRadioSettings::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}

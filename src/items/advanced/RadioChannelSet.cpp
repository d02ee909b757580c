#include "items/advanced/RadioChannelSet.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_RCS_INDEX, "radio_channelset_index", VT_I4, 0, 1),
    VALUE_ROW(PIT_RCS_NAME, "radio_channelset_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_RCS_COUNT, "radio_channelset_count", VT_I4, 0, 1),
    VALUE_ROW(PIT_RCS_CHANNELS, "radio_channelset_channels", VT_ARRAY | VT_UI1, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CRadioChannelSet, CObjectPhoneItem, kRows)

void CRadioChannelSet::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

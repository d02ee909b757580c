#include "items/advanced/RadioChannelSet.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_RCS_INDEX, "PIT_RCS_INDEX", "radio_channelset_index", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_RCS_NAME, "PIT_RCS_NAME", "radio_channelset_name", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_RCS_COUNT, "PIT_RCS_COUNT", "radio_channelset_count", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_RCS_CHANNELS, "PIT_RCS_CHANNELS", "radio_channelset_channels", VT_ARRAY | VT_UI1, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CRadioChannelSet, CObjectPhoneItem, kRows)

void CRadioChannelSet::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

#include "items/advanced/RadioChannel.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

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

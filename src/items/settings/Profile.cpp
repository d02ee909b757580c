#include "items/settings/Profile.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_PROFILE_ID, "profile_id", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_NAME, "profile_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_PROFILE_RINGING_TONE, "profile_ringing_tone", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_RINGING_VOLUME, "profile_ringing_volume", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_MESSAGE_ALERT_TONE, "profile_ringing_tone", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_CALLERGROUP_MASK, "profile_callergroup_mask", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_RINGING_OPTION, "profile_ringing_option", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_VIBRA, "profile_vibra", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_PROFILE_KEYTONE_VOLUME, "profile_keytone_volume", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_WARNING_TONES, "profile_warning_tones", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_PROFILE_PHONETYPE, "profile_phonetype", VT_BSTR, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CProfile, CObjectPhoneItem, kRows)

void CProfile::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

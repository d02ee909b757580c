#include "items/settings/AnyKeyAnswer.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_ANY_KEY_ANSWER_CHOICE, "anykeyanswerchoise", VT_BOOL, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CAnyKeyAnswer, CObjectPhoneItem, kRows)

void CAnyKeyAnswer::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

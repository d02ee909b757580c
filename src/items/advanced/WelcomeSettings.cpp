#include "items/advanced/WelcomeSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_WELCOME_TEXT, "welcometext", VT_BSTR, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWelcomeSettings, CObjectPhoneItem, kRows)

void CWelcomeSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

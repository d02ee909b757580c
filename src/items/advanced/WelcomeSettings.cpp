#include "items/advanced/WelcomeSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_WELCOME_TEXT, "PIT_WELCOME_TEXT", "welcometext", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWelcomeSettings, CObjectPhoneItem, kRows)

void CWelcomeSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

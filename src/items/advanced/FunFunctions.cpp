#include "items/advanced/FunFunctions.h"
#include "items/Pits.h"
#include "items/advanced/RadioSettings.h"
#include "items/advanced/WelcomeSettings.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_RADIO_SETTINGS, "PIT_RADIO_SETTINGS", "fm_radio_settings", VT_ITEM, 1, 1, RUNTIME_CLASS(CRadioSettings), 0},
    {PIT_WELCOME_SETTINGS, "PIT_WELCOME_SETTINGS", "welcome_settings", VT_ITEM, 1, 1, RUNTIME_CLASS(CWelcomeSettings), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CFunFunctions, CObjectPhoneItem, kRows)

void CFunFunctions::ReadFromPhone(CTaskContext& ctx) { ReadGroupFromPhone(ctx); }

void CFunFunctions::WriteToPhone(CTaskContext& ctx) { WriteGroupToPhone(ctx); }

void CFunFunctions::EraseFromPhone(CTaskContext& ctx) { EraseGroupFromPhone(ctx); }

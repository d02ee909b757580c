/*
 * Ties the radio and welcome settings to their group as a table of child objects; the class itself
 * adds no further code.
 */
#include "items/advanced/FunFunctions.h"
#include "items/Pits.h"
#include "items/advanced/RadioSettings.h"
#include "items/advanced/WelcomeSettings.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_RADIO_SETTINGS, "fm_radio_settings", CRadioSettings, 1, 1),
    OBJECT_ROW(PIT_WELCOME_SETTINGS, "welcome_settings", CWelcomeSettings, 1, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CFunFunctions, CGroupPhoneItem, kRows)

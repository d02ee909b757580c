// What sets the first generation of phones apart for a client: they are reached through older
// interfaces that only read some items, so a restore, copy or erase names those items for such a
// phone instead of claiming to have written or erased them.
#pragma once

#include <string_view>

#include "tsleng/TSLEngineTypes.h"

namespace tsleng {

// The product codes of the first-generation models.
inline constexpr std::string_view kFirstGenerationProductCodes[] = {
    "NHE-1",
    "NHE-2",
    "NHE-3",
    "NSE-5",
    "NSE-6",
    "NSM-7",
    "NSM-8",
    "NPL-1",
    "NPL-2",
    "NHM-5",
    "NHM-6",
    "NHM-9",
    "NHX-8",
    "NHX-9",
};

// The items a first-generation model only reads: the engine writes and erases none of them there
// (its caller groups are refused by the phone).
inline constexpr TSLEngItem kReadOnlyOnFirstGeneration[] = {
    TSL_ENG_ITEM_CONTACTS_NAME_NUMBER, TSL_ENG_ITEM_CONTACTS_ADD_NUMBERS, TSL_ENG_ITEM_CONTACTS_ADD_FIELDS,
    TSL_ENG_ITEM_CALLERGROUPS,         TSL_ENG_ITEM_CALLERGROUPS_ICON,    TSL_ENG_ITEM_CONTACTS_SIM,
    TSL_ENG_ITEM_CALENDAR_MEMO,        TSL_ENG_ITEM_CALENDAR_ANNIVERSARY, TSL_ENG_ITEM_CALENDAR_MEETING,
    TSL_ENG_ITEM_CALENDAR_CALLTO,      TSL_ENG_ITEM_VOICE_MAILBOX_NUMBER, TSL_ENG_ITEM_SMS_SETTINGS,
    TSL_ENG_ITEM_ANY_KEY_ANSWER,       TSL_ENG_ITEM_PHONEBOOK_VIEW_SETTINGS, TSL_ENG_ITEM_MMS_SETTINGS,
    TSL_ENG_ITEM_MESSAGES_INBOX,       TSL_ENG_ITEM_MESSAGES_OUTBOX,      TSL_ENG_ITEM_MESSAGES_TEMPLATE,
    TSL_ENG_ITEM_MESSAGES_ARCHIVE,     TSL_ENG_ITEM_MESSAGES_MY_FOLDERS,  TSL_ENG_ITEM_WELCOME_TEXT,
};

constexpr bool IsFirstGeneration(std::string_view productCode) {
  for (const std::string_view code : kFirstGenerationProductCodes) {
    if (code == productCode) return true;
  }
  return false;
}

}  // namespace tsleng

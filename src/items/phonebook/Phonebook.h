// The phonebook group: the contacts and the caller groups.
#pragma once

#include "items/GroupPhoneItem.h"

class CPhonebook : public CGroupPhoneItem {
  DECLARE_PHONE_ITEM(CPhonebook)
};

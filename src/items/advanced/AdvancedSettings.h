// The advanced functions: WAP settings and bookmarks, GPRS and Bluetooth settings.
#pragma once

#include "items/GroupPhoneItem.h"

class CAdvancedSettings : public CGroupPhoneItem {
  DECLARE_PHONE_ITEM(CAdvancedSettings)
};

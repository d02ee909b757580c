// The fun functions: FM radio settings and the welcome text.
#pragma once

#include "items/GroupPhoneItem.h"

class CFunFunctions : public CGroupPhoneItem {
  DECLARE_PHONE_ITEM(CFunFunctions)
};

// The ease-of-use group of small per-phone settings.
#pragma once

#include "items/GroupPhoneItem.h"

class CEaseOfUse : public CGroupPhoneItem {
  DECLARE_PHONE_ITEM(CEaseOfUse)
};

// One voice memo: record time, alarm and its sample.
#pragma once

#include "items/ObjectPhoneItem.h"

class CVoiceMemo : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMemo)
};

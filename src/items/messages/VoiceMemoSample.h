// The sound of a voice memo with its title and the name of its sound file.
#pragma once

#include "items/ObjectPhoneItem.h"

class CVoiceMemoSample : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMemoSample)
};

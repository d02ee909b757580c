// The flashlight settings: flags in the positions the phone gives them.
#pragma once

#include "items/ObjectPhoneItem.h"

class CFlashlightSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CFlashlightSettings)

  void LoadFromCsv(CCsvFile& file) override;
};

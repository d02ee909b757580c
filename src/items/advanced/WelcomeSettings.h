// The welcome texts; the phone has one, the first.
#pragma once

#include "items/ObjectPhoneItem.h"

class CWelcomeSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWelcomeSettings)

  void LoadFromCsv(CCsvFile& file) override;
};

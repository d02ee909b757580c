// One contact (or call register entry): its fields, any number of each kind.
#pragma once

#include "items/ObjectPhoneItem.h"

class CContact : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CContact)

  void LoadFromCsv(CCsvFile& file) override;
};

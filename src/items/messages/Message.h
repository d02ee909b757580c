// One short message: folder, memory, type and status, then the values of its type.
#pragma once

#include "items/ObjectPhoneItem.h"

class CMessage : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMessage)

  void LoadFromCsv(CCsvFile& file) override;
};

// The message area: voice memos, own folders and the five message lists.
#pragma once

#include "items/ObjectPhoneItem.h"

class CMessages : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMessages)

  void LoadFromCsv(CCsvFile& file) override;
};

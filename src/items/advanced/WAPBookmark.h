// One WAP bookmark: identifier, title, URL and status, always all four.
#pragma once

#include "items/ObjectPhoneItem.h"

class CWAPBookmark : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPBookmark)

  void LoadFromCsv(CCsvFile& file) override;
};

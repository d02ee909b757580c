// The WAP bookmarks.
#pragma once

#include "items/ObjectPhoneItem.h"

// Holds the bookmarks as child items, loaded from CSV as one collection.
class CWAPBookmarks : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPBookmarks)

  void LoadFromCsv(CCsvFile& file) override;
};

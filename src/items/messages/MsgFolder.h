// One of the user's own message folders: its number and name.
#pragma once

#include "items/ObjectPhoneItem.h"

class CMsgFolder : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMsgFolder)

  void LoadFromCsv(CCsvFile& file) override;
};

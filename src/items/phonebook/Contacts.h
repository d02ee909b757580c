// The contacts of the phone memory (200) and of the SIM card (225).
#pragma once

#include "items/ObjectPhoneItem.h"

class CContacts : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CContacts)

  void LoadFromCsv(CCsvFile& file) override;
};

// The three call register lists; their entries are contacts.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCallRegisterLists : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCallRegisterLists)

  void LoadFromCsv(CCsvFile& file) override;
};

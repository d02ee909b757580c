// How the phone lists its phonebook entries (the view state).
#pragma once

#include "items/ObjectPhoneItem.h"

class CPhonebookViewSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CPhonebookViewSettings)

  void LoadFromCsv(CCsvFile& file) override;
};

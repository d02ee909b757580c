// How the phone lists its phonebook entries (the view state).
#pragma once

#include "items/ObjectPhoneItem.h"

class CPhonebookViewSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CPhonebookViewSettings)

  // Counted on legacy models too, which neither read nor write the setting; never erased.
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;
};

// The phonebook group: the contacts and the caller groups.
#pragma once

#include "items/ObjectPhoneItem.h"

class CPhonebook : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CPhonebook)

  // The group form: the group announces itself when chosen, then its children work.
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
};

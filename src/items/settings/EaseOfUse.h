// The ease-of-use group of small per-phone settings.
#pragma once

#include "items/ObjectPhoneItem.h"

class CEaseOfUse : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CEaseOfUse)

  // The group form: the group announces itself when chosen, then its children work.
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
};

// The fun functions: FM radio settings and the welcome text.
#pragma once

#include "items/ObjectPhoneItem.h"

class CFunFunctions : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CFunFunctions)

  // The group form: the group announces itself when chosen, then its children work.
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
};

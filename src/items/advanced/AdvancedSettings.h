// The advanced functions: WAP settings and bookmarks, GPRS and Bluetooth settings.
#pragma once

#include "items/ObjectPhoneItem.h"

class CAdvancedSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CAdvancedSettings)

  // The group form: the group announces itself when chosen, then its children work.
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
};

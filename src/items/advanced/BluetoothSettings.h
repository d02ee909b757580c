// The Bluetooth activation, visibility and device name.
#pragma once

#include "items/ObjectPhoneItem.h"

class CBluetoothSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CBluetoothSettings)

  void LoadFromCsv(CCsvFile& file) override;
};

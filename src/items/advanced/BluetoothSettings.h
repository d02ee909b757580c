// The Bluetooth activation, visibility and device name.
#pragma once

#include "items/ObjectPhoneItem.h"

// Keeps no phone object between calls: reading, erasing and writing each fetch the Bluetooth
// service anew, and the setting values live in the children.
class CBluetoothSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CBluetoothSettings)

  void LoadFromCsv(CCsvFile& file) override;
  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
};

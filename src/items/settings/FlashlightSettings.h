// The flashlight settings: flags in the positions the phone gives them, on the settings
// service of current models.
#pragma once

#include "items/ObjectPhoneItem.h"

class CFlashlightSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CFlashlightSettings)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  // Settings that were never read are not written: they would clear the phone's.
  void WriteToPhone(CTaskContext& ctx) override;
  // The flashlight keeps its settings through an erase.
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  void Read(CTaskContext& ctx);
  void Write(CTaskContext& ctx);
};

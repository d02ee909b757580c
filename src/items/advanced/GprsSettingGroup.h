// One GPRS setting group (or the active group).
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclGprsGroup;

class CGprsSettingGroup : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CGprsSettingGroup)

  void LoadFromCsv(CCsvFile& file) override;
  virtual void ReadFromQclGprsGroup(CTaskContext& ctx, IQclGprsGroup& object);
  virtual void WriteToQclGprsGroup(CTaskContext& ctx, IQclGprsGroup& object);
};

// Puts the values an erase leaves: no names, active set value 0.
void ResetGprsGroup(CTaskContext& ctx, IQclGprsGroup& object);

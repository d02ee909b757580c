// The WAP setting groups, their bearers and the active group.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

class CWAPSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPSettings)

  void LoadFromCsv(CCsvFile& file) override;
  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  // Reads one bearer of group `group`, the group last fetched from the phone.
  virtual void ReadBearer(CTaskContext& ctx, LONG session, LONG type, int group);
  // Resets one bearer of group `group`; `first` becomes the group when it is the first reset.
  virtual void ResetBearer(CTaskContext& ctx, LONG session, LONG type, int group, int& first);
};

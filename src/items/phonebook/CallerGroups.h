// The caller groups of the phone, one record per group slot.
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclCallerGroup;

class CCallerGroups : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCallerGroups)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  // Legacy models tell whether they have caller groups; newer ones always have them.
  bool GroupsAvailable(CTaskContext& ctx);
  void CountGroups(CTaskContext& ctx);
  // Empties a group object: no name, tone 0, icon hidden and blank, no vibration.
  void ResetGroup(CTaskContext& ctx, IQclCallerGroup& group);
};

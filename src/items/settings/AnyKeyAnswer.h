// Whether any key answers a call.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

class CPropertyPhoneItem;

class CAnyKeyAnswer : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CAnyKeyAnswer)

  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  // Legacy models keep the setting read-only.
  void WriteToPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  void ReadLegacy(CTaskContext& ctx);
  void ReadCurrent(CTaskContext& ctx);
  void Store(CTaskContext& ctx, CPropertyPhoneItem& child, SHORT value);
};

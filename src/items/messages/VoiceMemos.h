// The voice memos of the phone. Legacy models have none to reach.
#pragma once

#include "items/ObjectPhoneItem.h"

class CVoiceMemos : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMemos)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  // Deletes every memo on the phone, then adds every memo of the list.
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  // Not a legacy model, and the memos are supported and selected.
  bool IsReachable(CTaskContext& ctx) const;
  // One unit per memo on the phone when the memos themselves are selected.
  void CountPhoneMemos(CTaskContext& ctx);
};

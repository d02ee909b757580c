// The three call register lists; their entries are contacts.
#pragma once

#include <array>

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

class CCallRegisterLists : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCallRegisterLists)

  // One unit per list.
  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  // The lists are emptied first, then rebuilt; legacy models keep them read-only.
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  void ReadLegacyList(CTaskContext& ctx, LONG memory, int pit);
  void ReadList(CTaskContext& ctx, LONG storage, int pit);
  // Whether the list is empty at the end.
  bool EraseList(CTaskContext& ctx, LONG storage, int pit);
  void WriteList(CTaskContext& ctx, LONG storage, int pit);
  // Per list, whether it may be written: emptied, or a model whose lists are not erased.
  std::array<bool, 3> Erase(CTaskContext& ctx);
};

// The welcome texts; the phone has one, the first. Legacy models give it through the phone
// service's legacy interfaces and keep it read-only; the others hold it as setting 0.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/bstr.h"

class CWelcomeSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWelcomeSettings)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

 private:
  void ReadLegacy(CTaskContext& ctx);
  void ReadCurrent(CTaskContext& ctx);
  // Puts the text into setting 0 and stores it; true when the phone took it.
  bool Store(CTaskContext& ctx, const BSTR& text);
  // Keeps a text the phone gave.
  void Keep(CTaskContext& ctx, const BSTR& text);
};

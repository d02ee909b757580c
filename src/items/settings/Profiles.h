// The user profiles and the flashlight settings. Legacy models reach their profiles through the
// phone service's legacy profile interface (and have no flashlight); the others through the
// profile service, with the flashlight on the settings service.
#pragma once

#include "items/ObjectPhoneItem.h"

class CProfiles : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CProfiles)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  // Resets profiles 1 to 5 of current models to their factory settings; memory stays as it is.
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

  virtual void CountLegacyReadWork(CTaskContext& ctx);
  virtual void CountServiceReadWork(CTaskContext& ctx);
  virtual void ReadLegacyProfiles(CTaskContext& ctx);
  virtual void ReadServiceProfiles(CTaskContext& ctx);
  virtual void ResetServiceProfiles(CTaskContext& ctx);

  void WriteLegacyProfiles(CTaskContext& ctx);
  void WriteServiceProfiles(CTaskContext& ctx);

 private:
  void FinishRead(CTaskContext& ctx);
  // Runs `write` on each profile child in order, with the progress of the profiles.
  template <class Write>
  void WriteEach(CTaskContext& ctx, Write write);
};

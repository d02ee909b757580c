// One voice memo: record time, alarm and its sample.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/bstr.h"
#include "platform/variant.h"

struct IQclVoiceMemoDetails;

class CVoiceMemo : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMemo)

  void LoadFromCsv(CCsvFile& file) override;
  // Fills the memo and its sample from the details of a memo on the phone.
  virtual void ReadFromQclMemo(CTaskContext& ctx, IQclVoiceMemoDetails& details);
  // Adds the memo to the phone; index is its place in the list.
  virtual void WriteMemoToPhone(CTaskContext& ctx, int index);

 private:
  // A sample of this sound and, when given, this title.
  void AddSample(const BSTR& title, const VARIANT& sound);
};

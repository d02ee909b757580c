// One voice memo: record time, alarm and its sample.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/bstr.h"
#include "platform/variant.h"

class CVoiceMemo : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMemo)

  void LoadFromCsv(CCsvFile& file) override;

 private:
  // A sample of this sound and, when given, this title.
  void AddSample(const BSTR& title, const VARIANT& sound);
};

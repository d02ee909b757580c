// The voice memos of the phone.
#pragma once

#include "items/ObjectPhoneItem.h"

class CVoiceMemos : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMemos)

  void LoadFromCsv(CCsvFile& file) override;
};

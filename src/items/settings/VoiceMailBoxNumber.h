// The voice mailbox number.
#pragma once

#include "items/ObjectPhoneItem.h"

class CVoiceMailBoxNumber : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMailBoxNumber)

  void LoadFromCsv(CCsvFile& file) override;
};

// The notes.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarNotes : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarNotes)

  void LoadFromCsv(CCsvFile& file) override;
};

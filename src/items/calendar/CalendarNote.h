// One note: its type and, for a text note, its text.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarNote : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarNote)

  void LoadFromCsv(CCsvFile& file) override;
};

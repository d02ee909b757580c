// The calendar entries of both generations.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendar : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendar)

  void LoadFromCsv(CCsvFile& file) override;
};

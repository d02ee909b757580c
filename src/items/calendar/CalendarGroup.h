// The calendar group: the calendar, the to-do list and the notes.
#pragma once

#include "items/ObjectPhoneItem.h"

class CCalendarGroup : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarGroup)

  // The group form: the group announces itself when chosen, then its children work.
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
};

// The settings of one bearer (session type, bearer type) of one WAP setting group.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

struct IQclWapBearer;

class CWAPBearer : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPBearer)

  void LoadFromCsv(CCsvFile& file) override;
  // Fills the bearer from the phone's bearer object of group `group`; a type without a detail
  // interface (5) keeps only its session, type and group, so that writing it back touches no
  // other bearer.
  virtual void ReadFromQclBearer(CTaskContext& ctx, LONG session, LONG type, int group, IQclWapBearer& bearer);
  // Puts the values into the phone's bearer of the same session and type and stores it;
  // failed tells whether getting, storing or a conversion failed.
  virtual void WriteBearerToPhone(CTaskContext& ctx, bool& failed);
  // Gives the bearer this setting group number unless it has one.
  void SetSettingGroupIfMissing(int group);
  int GetSettingGroup() const;  // 0 when it has none
};

// Puts the values a reset leaves into the bearer object of `type`. Answers false for a type
// that has nothing to reset (5); a failing put is reported for the bearer.
bool ResetQclBearer(CTaskContext& ctx, LONG type, IQclWapBearer& bearer);

// One numbered WAP setting group.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

struct IQclWapSettingGroup;

class CWAPSettingGroup : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPSettingGroup)

  void LoadFromCsv(CCsvFile& file) override;
  virtual void ReadFromQclGroup(CTaskContext& ctx, IQclWapSettingGroup& object);
  // Puts the values and stores the group as number `group`, unless the model lacks its bearer
  // type. Answers whether nothing failed.
  virtual bool WriteToQclGroup(CTaskContext& ctx, BYTE group, IQclWapSettingGroup& object);
  // The group's bearer type (815), 0 when it has none.
  LONG GetBearerType() const;
};

// The WAP setting groups, their bearers and the active group.
#pragma once

#include "items/ObjectPhoneItem.h"

class CWAPSettings : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPSettings)

  void LoadFromCsv(CCsvFile& file) override;
};

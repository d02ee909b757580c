// One TDMA message parameter set.
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclSmsTdmaSet;

class CSMSTDMAParameters : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CSMSTDMAParameters)

  void LoadFromCsv(CCsvFile& file) override;

  // Called by the SMS settings only: the values of a set object of the phone into the memory,
  // and the memory's chosen values into the set object (which the caller then stores).
  void ReadFromSet(CTaskContext& ctx, IQclSmsTdmaSet& set);
  void WriteToSet(CTaskContext& ctx, IQclSmsTdmaSet& set);
};

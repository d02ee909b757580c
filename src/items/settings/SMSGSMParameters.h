// One GSM message parameter set.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/bstr.h"
#include "platform/types.h"

struct IQclSmsGsmSet;

class CSMSGSMParameters : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CSMSGSMParameters)

  void LoadFromCsv(CCsvFile& file) override;

  // Called by the SMS settings only: the values of a set object of the phone into the memory,
  // and the memory's chosen values into the set object (which the caller then stores).
  void ReadFromSet(CTaskContext& ctx, IQclSmsGsmSet& set);
  void WriteToSet(CTaskContext& ctx, IQclSmsGsmSet& set);
  // What a first-generation phone tells of a set: no destination address.
  void StoreLegacySet(CTaskContext& ctx, const BSTR& name, const BSTR& serviceCenter, BYTE protocolId,
                      BYTE dataCoding, BYTE validityPeriod);
};

/*
 * Moves one GSM message parameter set between a phone's set object and the child values of this
 * record. Two tables pair each PIT with its getter and putter. Reading walks the tables and adds a
 * child for each value obtained; writing walks the children and looks each one up in the tables,
 * so a value missing from memory is never put. Sets of legacy phones arrive as plain values and
 * need no set object.
 */
#include "items/settings/SMSGSMParameters.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "qcl/QclSmsSettings.h"

namespace {
// The types must agree with the tables below: the VT_BSTR rows are read with GetString and the
// VT_I4 rows with GetLong. A new value needs a row here and an entry in one table.
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_SMSGSM_NAME, "smsgsmsettings_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSGSM_DESTADDRESS, "smsgsmsettings_destination_address", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSGSM_SERVICECENTER, "smsgsmsettings_service_center", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSGSM_PROCOLID, "smsgsmsettings_protocol_id", VT_I4, 0, 1),
    VALUE_ROW(PIT_SMSGSM_DATACODING, "smsgsmsettings_data_coding", VT_I4, 0, 1),
    VALUE_ROW(PIT_SMSGSM_VALIDITYPERIOD, "smsgsmsettings_validity_period", VT_I4, 0, 1),
    kEndOfMap,
};

// The member pointers are called on whichever set object is passed in, so the table itself holds
// no object.
struct TextValue {
  int pit;
  HRESULT (IQclSmsGsmSet::*get)(BSTR*);
  HRESULT (IQclSmsGsmSet::*put)(const BSTR&);
};
constexpr TextValue kTexts[] = {
    {PIT_SMSGSM_NAME, &IQclSmsGsmSet::GetName, &IQclSmsGsmSet::PutName},
    {PIT_SMSGSM_DESTADDRESS, &IQclSmsGsmSet::GetDestinationAddress, &IQclSmsGsmSet::PutDestinationAddress},
    {PIT_SMSGSM_SERVICECENTER, &IQclSmsGsmSet::GetServiceCenter, &IQclSmsGsmSet::PutServiceCenter},
};

// The three numbers come out of the phone as bytes and go in as 32-bit numbers.
struct NumberValue {
  int pit;
  HRESULT (IQclSmsGsmSet::*get)(BYTE*);
  HRESULT (IQclSmsGsmSet::*put)(LONG);
};
constexpr NumberValue kNumbers[] = {
    {PIT_SMSGSM_PROCOLID, &IQclSmsGsmSet::GetProtocolId, &IQclSmsGsmSet::PutProtocolId},
    {PIT_SMSGSM_DATACODING, &IQclSmsGsmSet::GetDataCoding, &IQclSmsGsmSet::PutDataCoding},
    {PIT_SMSGSM_VALIDITYPERIOD, &IQclSmsGsmSet::GetValidityPeriod, &IQclSmsGsmSet::PutValidityPeriod},
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSGSMParameters, CObjectPhoneItem, kRows)

void CSMSGSMParameters::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CSMSGSMParameters::ReadFromSet(CTaskContext& ctx, IQclSmsGsmSet& set) {
  for (const TextValue& value : kTexts) {
    BSTR text;
    // A failed value is reported and gets no child, and the loop goes on with the next one. A
    // later write therefore cannot send a value the phone never gave.
    if (const HRESULT hr = (set.*value.get)(&text); FAILED(hr))
      ctx.ReportFailure(hr, PIT_SMSGSMSETTINGS);
    else if (auto* child = AddChildAs<CPropertyPhoneItem>(value.pit))
      SetRead(*child, text);
  }
  for (const NumberValue& value : kNumbers) {
    // The byte is widened to LONG when stored, which loses nothing: 255 stays 255.
    BYTE number = 0;
    if (const HRESULT hr = (set.*value.get)(&number); FAILED(hr))
      ctx.ReportFailure(hr, PIT_SMSGSMSETTINGS);
    else if (auto* child = AddChildAs<CPropertyPhoneItem>(value.pit))
      SetRead(*child, LONG{number});
  }
  // Reached after single failures too: the set is marked with the values it did get.
  ctx.MarkInMemory(PIT_SMSGSMSETTINGS);
  SetStatus(ITEM_READ);
}

void CSMSGSMParameters::WriteToSet(CTaskContext& ctx, IQclSmsGsmSet& set) {
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    // The cast holds because kRows has only value rows.
    auto& child = static_cast<CPropertyPhoneItem&>(*GetChild(i));
    for (const TextValue& value : kTexts) {
      // The put is passed as a callable, so PutChosenValue decides whether it runs. A PIT stands
      // in just one of the two tables, so a child is put at most once.
      if (value.pit == child.GetPit())
        PutChosenValue(ctx, child, PIT_SMSGSMSETTINGS, [&] { return (set.*value.put)(child.GetString()); });
    }
    for (const NumberValue& value : kNumbers) {
      if (value.pit == child.GetPit())
        PutChosenValue(ctx, child, PIT_SMSGSMSETTINGS, [&] { return (set.*value.put)(child.GetLong()); });
    }
  }
  SetStatus(ITEM_WRITTEN);
}

// Leaves the same children as ReadFromSet except the destination address. When such a set is later
// written, WriteToSet puts no address and the set object keeps its own.
void CSMSGSMParameters::StoreLegacySet(CTaskContext& ctx, const BSTR& name, const BSTR& serviceCenter, BYTE protocolId,
                                       BYTE dataCoding, BYTE validityPeriod) {
  // Generic because it takes both texts and numbers; the bytes are widened to LONG by the calls
  // below, as in ReadFromSet, to suit the VT_I4 rows.
  const auto store = [&](int pit, const auto& value) {
    if (auto* child = AddChildAs<CPropertyPhoneItem>(pit)) SetRead(*child, value);
  };
  store(PIT_SMSGSM_NAME, name);
  store(PIT_SMSGSM_SERVICECENTER, serviceCenter);
  store(PIT_SMSGSM_PROCOLID, LONG{protocolId});
  store(PIT_SMSGSM_DATACODING, LONG{dataCoding});
  store(PIT_SMSGSM_VALIDITYPERIOD, LONG{validityPeriod});
  ctx.MarkInMemory(PIT_SMSGSMSETTINGS);
  SetStatus(ITEM_READ);
}

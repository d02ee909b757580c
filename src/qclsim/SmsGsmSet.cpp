/*
 * Reads and edits a private copy of one GSM parameter set. Each method enters a call with
 * Needs::Nothing, so it works with no phone attached, yet the call is still counted, delayed and
 * open to a due fault. Getters go through Answer and setters through StoreText or StoreByte, with
 * the model lock held throughout. The edits stay in values_; the phone's own set changes when
 * CSmsSettings::PutParameterSet copies Values() into it.
 */
#include "qclsim/SmsGsmSet.h"

#include "qclsim/OperationTable.h"
#include "qclsim/SetFields.h"

namespace tsl::qclsim {

namespace {
// The names are spelled as the Enter calls below pass them, because counts, delays and faults go
// by that text.
const COperationTable kOperations{
    "SmsGsmSet.GetName",          "SmsGsmSet.PutName",          "SmsGsmSet.GetDestinationAddress",
    "SmsGsmSet.PutDestinationAddress", "SmsGsmSet.GetServiceCenter", "SmsGsmSet.PutServiceCenter",
    "SmsGsmSet.GetProtocolId",    "SmsGsmSet.PutProtocolId",    "SmsGsmSet.GetDataCoding",
    "SmsGsmSet.PutDataCoding",    "SmsGsmSet.GetValidityPeriod", "SmsGsmSet.PutValidityPeriod",
};
}  // namespace

// Answer reports a failed call before a null pointer, and in both cases leaves *name as it was.
HRESULT CSmsGsmSet::GetName(BSTR* name) {
  CCall call = Enter("SmsGsmSet.GetName", Needs::Nothing);
  return Answer(call, name, [&] { return BSTR(values_.name); });
}
HRESULT CSmsGsmSet::PutName(const BSTR& name) {
  CCall call = Enter("SmsGsmSet.PutName", Needs::Nothing);
  return StoreText(call, values_.name, name);
}
HRESULT CSmsGsmSet::GetDestinationAddress(BSTR* address) {
  CCall call = Enter("SmsGsmSet.GetDestinationAddress", Needs::Nothing);
  return Answer(call, address, [&] { return BSTR(values_.destinationAddress); });
}
HRESULT CSmsGsmSet::PutDestinationAddress(const BSTR& address) {
  CCall call = Enter("SmsGsmSet.PutDestinationAddress", Needs::Nothing);
  return StoreText(call, values_.destinationAddress, address);
}
HRESULT CSmsGsmSet::GetServiceCenter(BSTR* number) {
  CCall call = Enter("SmsGsmSet.GetServiceCenter", Needs::Nothing);
  return Answer(call, number, [&] { return BSTR(values_.serviceCenter); });
}
HRESULT CSmsGsmSet::PutServiceCenter(const BSTR& number) {
  CCall call = Enter("SmsGsmSet.PutServiceCenter", Needs::Nothing);
  return StoreText(call, values_.serviceCenter, number);
}
HRESULT CSmsGsmSet::GetProtocolId(BYTE* value) {
  CCall call = Enter("SmsGsmSet.GetProtocolId", Needs::Nothing);
  return Answer(call, value, [&] { return values_.protocolId; });
}
// The parameter is a LONG and the field a BYTE, so the value goes through StoreByte, not a plain
// assignment.
HRESULT CSmsGsmSet::PutProtocolId(LONG value) {
  CCall call = Enter("SmsGsmSet.PutProtocolId", Needs::Nothing);
  return StoreByte(call, values_.protocolId, value);
}
HRESULT CSmsGsmSet::GetDataCoding(BYTE* value) {
  CCall call = Enter("SmsGsmSet.GetDataCoding", Needs::Nothing);
  return Answer(call, value, [&] { return values_.dataCoding; });
}
HRESULT CSmsGsmSet::PutDataCoding(LONG value) {
  CCall call = Enter("SmsGsmSet.PutDataCoding", Needs::Nothing);
  return StoreByte(call, values_.dataCoding, value);
}
HRESULT CSmsGsmSet::GetValidityPeriod(BYTE* value) {
  CCall call = Enter("SmsGsmSet.GetValidityPeriod", Needs::Nothing);
  return Answer(call, value, [&] { return values_.validityPeriod; });
}
HRESULT CSmsGsmSet::PutValidityPeriod(LONG value) {
  CCall call = Enter("SmsGsmSet.PutValidityPeriod", Needs::Nothing);
  return StoreByte(call, values_.validityPeriod, value);
}

}  // namespace tsl::qclsim

// The message service's SMS settings interface (four general flags and the numbered parameter
// sets of both kinds, one set count for both), the GSM and TDMA set objects it hands out, and
// the legacy message service's set count interface.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

inline constexpr LONG QCL_SMS_SET_GSM = 0;
inline constexpr LONG QCL_SMS_SET_TDMA = 1;

// Reached from the message service by interface query.
struct IQclSmsSettings : IUnknown {
  virtual HRESULT GetGeneralSettings(LONG* cellInfo, LONG* replyPath, LONG* confirmationRequest,
                                     LONG* gprsAllowed) = 0;
  virtual HRESULT PutGeneralSettings(LONG cellInfo, LONG replyPath, LONG confirmationRequest, LONG gprsAllowed) = 0;
  virtual HRESULT GetSetCount(BYTE* count) = 0;
  // A copy of the set (IQclSmsGsmSet or IQclSmsTdmaSet by kind); PutParameterSet stores a changed copy.
  virtual HRESULT GetParameterSet(LONG kind, BYTE index, IUnknown** set) = 0;
  virtual HRESULT PutParameterSet(LONG kind, BYTE index, IUnknown* set) = 0;
};
TSL_INTERFACE_ID(IQclSmsSettings, "{6F3A2D81-94C7-4B1E-A25D-0E8B7C4F19A2}")

// The three numbers travel out as bytes and in as 32-bit numbers.
struct IQclSmsGsmSet : IUnknown {
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT PutName(const BSTR& name) = 0;
  virtual HRESULT GetDestinationAddress(BSTR* address) = 0;
  virtual HRESULT PutDestinationAddress(const BSTR& address) = 0;
  virtual HRESULT GetServiceCenter(BSTR* number) = 0;
  virtual HRESULT PutServiceCenter(const BSTR& number) = 0;
  virtual HRESULT GetProtocolId(BYTE* value) = 0;
  virtual HRESULT PutProtocolId(LONG value) = 0;
  virtual HRESULT GetDataCoding(BYTE* value) = 0;
  virtual HRESULT PutDataCoding(LONG value) = 0;
  virtual HRESULT GetValidityPeriod(BYTE* value) = 0;
  virtual HRESULT PutValidityPeriod(LONG value) = 0;
};
TSL_INTERFACE_ID(IQclSmsGsmSet, "{B1D84E27-3C5A-4F90-8E61-7A2C9D0B53F4}")

// The acknowledgement request travels out as a byte and in as a 32-bit number.
struct IQclSmsTdmaSet : IUnknown {
  virtual HRESULT GetPrivacy(LONG* value) = 0;
  virtual HRESULT PutPrivacy(LONG value) = 0;
  virtual HRESULT GetUrgency(LONG* value) = 0;
  virtual HRESULT PutUrgency(LONG value) = 0;
  virtual HRESULT GetUpdateStatus(LONG* value) = 0;
  virtual HRESULT PutUpdateStatus(LONG value) = 0;
  virtual HRESULT GetAckRequest(BYTE* value) = 0;
  virtual HRESULT PutAckRequest(LONG value) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT PutName(const BSTR& name) = 0;
};
TSL_INTERFACE_ID(IQclSmsTdmaSet, "{4E9C0B73-D21F-4A86-B7E5-18F3A6C2D09B}")

// Reached from the legacy message service by interface query; its adapter error is the
// legacy message service's.
struct IQclLegacySmsSetCount : IUnknown {
  virtual HRESULT GetSetCount(LONG* count) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclLegacySmsSetCount, "{D07A5F18-6B2E-4C39-9A14-E5C81B3F72D6}")

// The legacy message service's answer for a set past the last one.
inline constexpr LONG QCL_ERROR_SMS_NO_SUCH_SET = 7681;

// The engine's public interface and its event interface. Every method returns an HRESULT;
// out parameters are pointers.
#pragma once

#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "platform/types.h"
#include "platform/unknown.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEngineTypes.h"

// The order of declaration is the vtable order, and kEngineMethods in TSLEngineTypeLib.h repeats
// it row by row. Moving, inserting or removing a method breaks clients already compiled and puts
// that table out of step, so the two change together.
struct ITSLEngine : IUnknown {
  virtual HRESULT get_State(TSLEngState* state) = 0;
  virtual HRESULT GetPhoneInfo(BSTR* phoneId, BSTR* phoneType, MediaType* mediaType) = 0;  // [in, out] all
  virtual HRESULT Initialize() = 0;
  virtual HRESULT QueryMemory(TSLEngItem item) = 0;
  virtual HRESULT QuerySupport(TSLEngItem item) = 0;
  virtual HRESULT Select(TSLEngItem item, VARIANT_BOOL checked) = 0;
  virtual HRESULT ErasePhone() = 0;
  virtual HRESULT ReadPhone() = 0;
  virtual HRESULT WritePhone() = 0;
  virtual HRESULT Cancel(VARIANT_BOOL* cancelStarted) = 0;
  virtual HRESULT ReadFile(TSLEngItem item, const BSTR& filename) = 0;
  virtual HRESULT WriteFile(TSLEngItem item, const BSTR& filename) = 0;
  // The getter and the setter take two vtable slots but share dispatch identifier 13 in the type
  // library.
  virtual HRESULT get_PhoneDateTime(DATE* dateTime) = 0;
  virtual HRESULT put_PhoneDateTime(DATE dateTime) = 0;
  virtual HRESULT IsWrittenToSim(TSLEngItem item, VARIANT_BOOL* isWrittenToSim) = 0;
};
TSL_INTERFACE_ID(ITSLEngine, "{A5E0B33F-0984-4B81-829D-A884F498C590}")

// Implemented by the client's sink; the engine ignores the results.
struct ITSLEngineNotify : IUnknown {
  // The order here is mirrored by kNotifyMethods, whose dispatch identifiers run from 1 to 7.
  virtual HRESULT AdapterError(LONG qclAdapterError, TSLEngItem item) = 0;
  virtual HRESULT QueryMemoryResp(TSLEngItem queryItem, TSLEngItem foundItem, TSLEngItem parentItem) = 0;
  virtual HRESULT QuerySupportResp(TSLEngItem queryItem, TSLEngItem foundItem, TSLEngItem parentItem) = 0;
  virtual HRESULT ProgressResp(LONG total, LONG current, TSLEngItem item) = 0;
  virtual HRESULT DeviceNotify(DevNotifyOpt val) = 0;
  virtual HRESULT StateChanged(TSLEngState oldState, TSLEngState newState) = 0;
  virtual HRESULT ComError(LONG error, IErrorInfo* errorInfo, TSLEngItem item) = 0;
};
// CEventSource::Advise asks a client's sink for this identifier and refuses one that does not
// answer it with CONNECT_E_CANNOTCONNECT.
TSL_INTERFACE_ID(ITSLEngineNotify, "{3F75AB0C-69E0-42DC-ADB8-756283F44FA5}")

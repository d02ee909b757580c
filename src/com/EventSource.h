// CEventSource: the engine object's one connection point, for ITSLEngineNotify. It lives
// inside the object (its reference count is the object's) and raises every public event,
// synchronously on the calling thread, to the sinks in slot order.
#pragma once

#include "platform/connectionpoint.h"
#include "tsleng/ITSLEngine.h"

class CEventSource final : public tsl::com::CConnectionPoint<ITSLEngineNotify> {
 public:
  using CConnectionPoint::CConnectionPoint;

  // Each returns the result of the last sink called (S_OK when none was).
  HRESULT FireAdapterError(LONG code, TSLEngItem item) { return Fire(&ITSLEngineNotify::AdapterError, code, item); }
  HRESULT FireQueryMemoryResp(TSLEngItem query, TSLEngItem found, TSLEngItem parent) {
    return Fire(&ITSLEngineNotify::QueryMemoryResp, query, found, parent);
  }
  HRESULT FireQuerySupportResp(TSLEngItem query, TSLEngItem found, TSLEngItem parent) {
    return Fire(&ITSLEngineNotify::QuerySupportResp, query, found, parent);
  }
  HRESULT FireProgressResp(LONG total, LONG current, TSLEngItem item) {
    return Fire(&ITSLEngineNotify::ProgressResp, total, current, item);
  }
  HRESULT FireDeviceNotify(DevNotifyOpt val) { return Fire(&ITSLEngineNotify::DeviceNotify, val); }
  HRESULT FireStateChanged(TSLEngState oldState, TSLEngState newState) {
    return Fire(&ITSLEngineNotify::StateChanged, oldState, newState);
  }
  HRESULT FireComError(LONG error, IErrorInfo* errorInfo, TSLEngItem item) {
    return Fire(&ITSLEngineNotify::ComError, error, errorInfo, item);
  }
};

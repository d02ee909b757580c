// CEventSource: the engine object's one connection point, for ITSLEngineNotify. It lives
// inside the object (its reference count is the object's) and raises every public event,
// synchronously on the calling thread, to the sinks in slot order.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/connpoint.h"
#include "platform/threads.h"
#include "platform/unknown.h"
#include "tsleng/ITSLEngine.h"

class CEventSource final : public IConnectionPoint {
 public:
  explicit CEventSource(IConnectionPointContainer& container) noexcept : container_(container) {}
  CEventSource(const CEventSource&) = delete;
  CEventSource& operator=(const CEventSource&) = delete;
  ~CEventSource() = default;  // releases the sinks still connected

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return container_.AddRef(); }
  ULONG Release() override { return container_.Release(); }

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  // An enumeration of the container's connection points: this one.
  HRESULT EnumPoints(IEnumConnectionPoints** points);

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

 private:
  struct Connection {
    tsl::com::ComPtr<ITSLEngineNotify> sink;  // null in a free slot
    DWORD cookie = 0;
  };

  // The slots are counted once; each sink is taken out under the lock and called without it,
  // so a sink may unadvise (itself or others) or advise while it is called.
  template <class... Params, class... Args>
  HRESULT Fire(HRESULT (ITSLEngineNotify::*event)(Params...), Args... args) {
    HRESULT result = S_OK;
    const std::size_t count = SlotCount();
    for (std::size_t slot = 0; slot < count; ++slot) {
      if (const tsl::com::ComPtr<ITSLEngineNotify> sink = SinkAt(slot)) result = (sink.Get()->*event)(args...);
    }
    return result;
  }
  std::size_t SlotCount();
  tsl::com::ComPtr<ITSLEngineNotify> SinkAt(std::size_t slot);

  IConnectionPointContainer& container_;
  CCriticalSection lock_;
  std::vector<Connection> slots_;
  DWORD lastCookie_ = 0;
};

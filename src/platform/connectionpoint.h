// CConnectionPoint<Sink>: the one connection point of an object for the events of Sink. It
// lives inside its container (its reference count is the container's), keeps the sinks in
// slots and calls them, one by one, without holding its lock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/connpoint.h"
#include "platform/unknown.h"

namespace tsl::com {

// Enumerations of fixed snapshots. Each takes over one reference of every element it is given,
// also when it fails.
HRESULT MakeConnectionEnum(std::vector<CONNECTDATA> connections, IEnumConnections** out);
HRESULT MakeConnectionPointEnum(std::vector<IConnectionPoint*> points, IEnumConnectionPoints** out);

template <Interface Sink>
class CConnectionPoint : public IConnectionPoint {
 public:
  explicit CConnectionPoint(IConnectionPointContainer& container) noexcept : container_(container) {}
  CConnectionPoint(const CConnectionPoint&) = delete;
  CConnectionPoint& operator=(const CConnectionPoint&) = delete;
  ~CConnectionPoint() = default;  // releases the sinks still connected

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return container_.AddRef(); }
  ULONG Release() override { return container_.Release(); }

  HRESULT GetConnectionInterface(IID* iid) override {
    if (iid == nullptr) return E_POINTER;
    *iid = SinkIid();
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (container == nullptr) return E_POINTER;
    container_.AddRef();
    *container = &container_;
    return S_OK;
  }

  HRESULT Advise(IUnknown* unknown, DWORD* cookie) override {
    if (unknown == nullptr || cookie == nullptr) return E_POINTER;
    *cookie = 0;
    ComPtr<Sink> sink;
    if (FAILED(ComPtr<IUnknown>(unknown).QueryInterface(&sink))) return CONNECT_E_CANNOTCONNECT;
    std::lock_guard lock(lock_);
    auto slot = std::find_if(slots_.begin(), slots_.end(), [](const Connection& c) { return !c.sink; });
    if (slot == slots_.end()) {
      try {
        slot = slots_.emplace(slots_.end());
      } catch (const std::bad_alloc&) {
        return CONNECT_E_ADVISELIMIT;  // `sink` lets its reference go
      }
    }
    if (++lastCookie_ == 0) ++lastCookie_;  // 0 is never a cookie
    slot->sink = std::move(sink);
    slot->cookie = lastCookie_;
    *cookie = lastCookie_;
    return S_OK;
  }

  HRESULT Unadvise(DWORD cookie) override {
    ComPtr<Sink> removed;  // released after the lock, so its end cannot call back into it
    std::lock_guard lock(lock_);
    for (Connection& connection : slots_) {
      if (connection.sink && connection.cookie == cookie) {
        removed = std::move(connection.sink);
        connection.cookie = 0;
        return S_OK;
      }
    }
    return CONNECT_E_NOCONNECTION;
  }

  HRESULT EnumConnections(IEnumConnections** connections) override {
    if (connections == nullptr) return E_POINTER;
    *connections = nullptr;
    try {
      std::vector<CONNECTDATA> live;
      std::unique_lock lock(lock_);
      live.reserve(slots_.size());  // nothing below throws once a reference is taken
      for (const Connection& connection : slots_) {
        if (!connection.sink) continue;
        live.push_back({connection.sink.Get(), connection.cookie});
        connection.sink->AddRef();
      }
      lock.unlock();
      return MakeConnectionEnum(std::move(live), connections);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  // The container's FindConnectionPoint: this point for Sink, nothing for any other interface.
  HRESULT Find(REFIID iid, IConnectionPoint** point) {
    if (point == nullptr) return E_POINTER;
    *point = nullptr;
    if (iid != SinkIid()) return CONNECT_E_NOCONNECTION;
    AddRef();
    *point = this;
    return S_OK;
  }

  // The container's EnumConnectionPoints: an enumeration of this one point.
  HRESULT EnumPoints(IEnumConnectionPoints** points) {
    if (points == nullptr) return E_POINTER;
    *points = nullptr;
    try {
      std::vector<IConnectionPoint*> all;
      all.reserve(1);
      all.push_back(this);
      AddRef();
      return MakeConnectionPointEnum(std::move(all), points);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  // The sinks connected now, in slot order, each with a reference of its own.
  std::vector<ComPtr<Sink>> Sinks() {
    std::lock_guard lock(lock_);
    std::vector<ComPtr<Sink>> sinks;
    sinks.reserve(slots_.size());
    for (const Connection& connection : slots_) {
      if (connection.sink) sinks.push_back(connection.sink);
    }
    return sinks;
  }

  // Calls the event on every sink in slot order and returns the last sink's result (S_OK when
  // none was called). The slots are counted once; each sink is taken out under the lock and
  // called without it, so a sink may unadvise (itself or others) or advise while it is called.
  template <class... Params, class... Args>
  HRESULT Fire(HRESULT (Sink::*event)(Params...), Args... args) {
    HRESULT result = S_OK;
    std::size_t count = 0;
    // The count and the first sink under one lock: a task fires several events per record.
    ComPtr<Sink> sink = FirstSink(count);
    for (std::size_t slot = 0; slot < count; ++slot) {
      if (slot > 0) sink = SinkAt(slot);
      if (sink) result = (sink.Get()->*event)(args...);
    }
    return result;
  }

 private:
  struct Connection {
    ComPtr<Sink> sink;  // null in a free slot
    DWORD cookie = 0;
  };

  static constexpr IID SinkIid() noexcept { return InterfaceId<Sink>; }
  ComPtr<Sink> FirstSink(std::size_t& count) {
    std::lock_guard lock(lock_);
    count = slots_.size();
    return count > 0 ? slots_[0].sink : nullptr;
  }
  ComPtr<Sink> SinkAt(std::size_t slot) {
    std::lock_guard lock(lock_);
    return slot < slots_.size() ? slots_[slot].sink : nullptr;
  }

  IConnectionPointContainer& container_;
  std::mutex lock_;
  std::vector<Connection> slots_;
  DWORD lastCookie_ = 0;
};

}  // namespace tsl::com

// CConnectionPoint<Sink>: the one connection point of an object for the events of Sink. It
// lives inside its container (its reference count is the container's), keeps the sinks in
// slots and calls them, one by one, without taking its lock.
#pragma once

#include <atomic>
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
  // Releases the sinks still connected and those waiting for their release.
  ~CConnectionPoint() {
    for (Chunk* chunk = &first_; chunk != nullptr; chunk = chunk->next.load(std::memory_order_relaxed)) {
      for (std::atomic<Sink*>& slot : chunk->sinks) {
        if (Sink* sink = slot.load(std::memory_order_relaxed)) sink->Release();
      }
    }
    for (Sink* sink : retired_) sink->Release();
    for (Chunk* chunk = first_.next.load(std::memory_order_relaxed); chunk != nullptr;) {
      delete std::exchange(chunk, chunk->next.load(std::memory_order_relaxed));
    }
  }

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
    const std::size_t used = used_.load(std::memory_order_relaxed);
    std::size_t slot = 0;
    while (slot < used && SlotAt(slot).load(std::memory_order_relaxed) != nullptr) ++slot;
    if (slot == used && slot % kChunk == 0 && slot > 0) {
      try {
        ChunkOf(slot - 1).next.store(new Chunk, std::memory_order_release);
      } catch (const std::bad_alloc&) {
        return CONNECT_E_ADVISELIMIT;  // `sink` lets its reference go
      }
    }
    if (++lastCookie_ == 0) ++lastCookie_;  // 0 is never a cookie
    ChunkOf(slot).cookies[slot % kChunk] = lastCookie_;
    SlotAt(slot).store(sink.Detach());
    // A slot Fire counts is in a chunk it can reach; an event started after this call hears the sink.
    if (slot == used) used_.store(used + 1);
    *cookie = lastCookie_;
    return S_OK;
  }

  HRESULT Unadvise(DWORD cookie) override {
    std::vector<Sink*> released;  // released after the lock, so their end cannot call back into it
    {
      std::lock_guard lock(lock_);
      const std::size_t used = used_.load(std::memory_order_relaxed);
      std::size_t slot = 0;
      while (slot < used && (SlotAt(slot).load(std::memory_order_relaxed) == nullptr ||
                             ChunkOf(slot).cookies[slot % kChunk] != cookie)) {
        ++slot;
      }
      if (slot == used) return CONNECT_E_NOCONNECTION;
      // The place for it among those waiting, made before anything changes.
      try {
        retired_.reserve(retired_.size() + 1);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
      ChunkOf(slot).cookies[slot % kChunk] = 0;
      // A Fire under way may have read the sink and be calling it: it is released only once no
      // Fire runs. Fire counts itself before it reads a slot, this reads the count after the
      // slot is cleared (both sequentially consistent), so one of them sees the other.
      retired_.push_back(SlotAt(slot).exchange(nullptr));
      retiredWaiting_.store(true);
      TakeRetiredIfIdle(released);
    }
    for (Sink* sink : released) sink->Release();
    return S_OK;
  }

  HRESULT EnumConnections(IEnumConnections** connections) override {
    if (connections == nullptr) return E_POINTER;
    *connections = nullptr;
    try {
      std::vector<CONNECTDATA> live;
      std::unique_lock lock(lock_);
      const std::size_t used = used_.load(std::memory_order_relaxed);
      live.reserve(used);  // nothing below throws once a reference is taken
      for (std::size_t slot = 0; slot < used; ++slot) {
        Sink* sink = SlotAt(slot).load(std::memory_order_relaxed);
        if (sink == nullptr) continue;
        live.push_back({sink, ChunkOf(slot).cookies[slot % kChunk]});
        sink->AddRef();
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
    const std::size_t used = used_.load(std::memory_order_relaxed);
    std::vector<ComPtr<Sink>> sinks;
    sinks.reserve(used);
    for (std::size_t slot = 0; slot < used; ++slot) {
      if (Sink* sink = SlotAt(slot).load(std::memory_order_relaxed)) sinks.emplace_back(sink);
    }
    return sinks;
  }

  // Calls the event on every sink in slot order and returns the last sink's result (S_OK when
  // none was called). The slots are counted once; each is read when its turn comes, so a sink
  // may unadvise (itself or others) or advise while it is called. A task fires several events
  // per record, so this takes no lock: the sinks read stay alive until no Fire runs.
  template <class... Params, class... Args>
  HRESULT Fire(HRESULT (Sink::*event)(Params...), Args... args) {
    struct Firing {
      CConnectionPoint& point;
      explicit Firing(CConnectionPoint& p) noexcept : point(p) { point.firing_.fetch_add(1); }
      ~Firing() {
        if (point.firing_.fetch_sub(1) == 1 && point.retiredWaiting_.load()) point.ReleaseRetired();
      }
    } firing(*this);
    HRESULT result = S_OK;
    const std::size_t count = used_.load();
    const Chunk* chunk = &first_;
    for (std::size_t slot = 0; slot < count; ++slot) {
      if (slot > 0 && slot % kChunk == 0) chunk = chunk->next.load(std::memory_order_acquire);
      if (Sink* sink = chunk->sinks[slot % kChunk].load()) result = (sink->*event)(args...);
    }
    return result;
  }

 private:
  // The slots, in chunks that never move while the point lives: Fire walks them without the lock.
  static constexpr std::size_t kChunk = 4;
  struct Chunk {
    std::atomic<Sink*> sinks[kChunk] = {};  // each holds one reference; null in a free slot
    DWORD cookies[kChunk] = {};             // under the lock
    std::atomic<Chunk*> next{nullptr};
  };

  static constexpr IID SinkIid() noexcept { return InterfaceId<Sink>; }
  // With the lock held, for a slot below the count (or the one just past it).
  Chunk& ChunkOf(std::size_t slot) {
    Chunk* chunk = &first_;
    for (std::size_t n = slot / kChunk; n > 0; --n) chunk = chunk->next.load(std::memory_order_relaxed);
    return *chunk;
  }
  std::atomic<Sink*>& SlotAt(std::size_t slot) { return ChunkOf(slot).sinks[slot % kChunk]; }

  // With the lock held: the unadvised sinks, into `out`, when no Fire runs that may still call them.
  void TakeRetiredIfIdle(std::vector<Sink*>& out) noexcept {
    if (firing_.load() != 0) return;
    out.swap(retired_);
    retiredWaiting_.store(false);
  }
  // Called by the last Fire to end while unadvised sinks wait.
  void ReleaseRetired() noexcept {
    std::vector<Sink*> released;
    {
      std::lock_guard lock(lock_);
      TakeRetiredIfIdle(released);
    }
    for (Sink* sink : released) sink->Release();
  }

  IConnectionPointContainer& container_;
  std::mutex lock_;  // Advise, Unadvise, the enumerations and the retired sinks
  Chunk first_;
  std::atomic<std::size_t> used_{0};  // slots ever taken; Fire looks at these
  std::atomic<unsigned> firing_{0};   // Fire calls under way
  std::atomic<bool> retiredWaiting_{false};
  std::vector<Sink*> retired_;  // unadvised while a Fire ran, each with its reference
  DWORD lastCookie_ = 0;
};

}  // namespace tsl::com

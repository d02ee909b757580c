/*
 * Keeps the clients' event sinks and gives out counted references to them. Advise puts a sink into
 * a free slot under a new cookie, and Unadvise empties the slot without removing it, so slot
 * numbers stay steady while a caller walks them with SlotCount and SinkAt. One lock guards the
 * slots and the cookie counter, and client code is kept out of it where a sink is queried or
 * released. The two enumerations work on snapshots with references of their own, so later changes
 * to the slots do not reach them.
 */
#include "com/EventSource.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace {

using tsl::com::ComPtr;

// What an enumeration hands out: each element with one added reference.
CONNECTDATA Hand(const CONNECTDATA& connection) {
  connection.pUnk->AddRef();
  return connection;
}
IConnectionPoint* Hand(IConnectionPoint* point) {
  point->AddRef();
  return point;
}
void Drop(CONNECTDATA& connection) { connection.pUnk->Release(); }
void Drop(IConnectionPoint* point) { point->Release(); }

// A fixed snapshot. Its elements hold one reference each for the snapshot's life; clones share it.
template <class Enum, class Element>
class CSnapshotEnum final : public tsl::com::Object<Enum> {
 public:
  class Snapshot {
   public:
    explicit Snapshot(std::vector<Element> elements) noexcept : elements_(std::move(elements)) {}
    // A copy would release the same references a second time in its destructor.
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot() {
      for (Element& element : elements_) Drop(element);
    }
    const std::vector<Element>& Elements() const noexcept { return elements_; }

   private:
    std::vector<Element> elements_;
  };

  CSnapshotEnum(std::shared_ptr<const Snapshot> snapshot, std::size_t position) noexcept
      : snapshot_(std::move(snapshot)), position_(position) {}

  HRESULT Next(ULONG count, Element* out, ULONG* fetched) override {
    // Without `fetched` the caller learns the number only from the result, which is enough for a
    // count of 1 and no other.
    if (out == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
    const std::vector<Element>& elements = snapshot_->Elements();
    ULONG given = 0;
    // With three elements, position 2 and a count of 5, one element is given, `fetched` becomes 1
    // and the result is S_FALSE.
    for (; given < count && position_ < elements.size(); ++given) out[given] = Hand(elements[position_++]);
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // position_ never passes the size, so this cannot wrap below zero.
    const std::size_t left = snapshot_->Elements().size() - position_;
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  // The copy starts at the current position and then moves on its own; only the elements are
  // shared.
  HRESULT Clone(Enum** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    try {
      *copy = tsl::com::MakeObject<CSnapshotEnum>(snapshot_, position_).Detach();
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  std::shared_ptr<const Snapshot> snapshot_;
  std::size_t position_;
};

// Takes over one reference per element, whether it succeeds or throws.
template <class Enum, class Element>
HRESULT MakeEnum(std::vector<Element> elements, Enum** out) {
  using Snapshot = typename CSnapshotEnum<Enum, Element>::Snapshot;
  std::shared_ptr<const Snapshot> snapshot;
  try {
    snapshot = std::make_shared<const Snapshot>(std::move(elements));
  } catch (const std::bad_alloc&) {
    // The allocation failed before the snapshot's constructor ran, so nothing was moved out of
    // `elements` and the references are still here to release.
    for (Element& element : elements) Drop(element);
    throw;
  }
  // From here on the snapshot owns the references, even if what follows fails.
  *out = tsl::com::MakeObject<CSnapshotEnum<Enum, Element>>(snapshot, 0).Detach();
  return S_OK;
}

}  // namespace

HRESULT CEventSource::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT CEventSource::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = IID_ITSLEngineNotify;
  return S_OK;
}

HRESULT CEventSource::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  // The container is a member, so the pointer given out is good only while this event source
  // exists.
  container_.AddRef();
  *container = &container_;
  return S_OK;
}

HRESULT CEventSource::Advise(IUnknown* unknown, DWORD* cookie) {
  if (unknown == nullptr || cookie == nullptr) return E_POINTER;
  *cookie = 0;
  ComPtr<ITSLEngineNotify> sink;
  // Runs before the lock is taken because it calls the client's own code.
  if (FAILED(ComPtr<IUnknown>(unknown).QueryInterface(&sink))) return CONNECT_E_CANNOTCONNECT;
  CSingleLock lock(&lock_, TRUE);
  // Reusing slots emptied by Unadvise keeps the list from growing with every reconnection.
  auto slot = std::find_if(slots_.begin(), slots_.end(), [](const Connection& c) { return !c.sink; });
  if (slot == slots_.end()) {
    try {
      slot = slots_.emplace(slots_.end());
    } catch (const std::bad_alloc&) {
      return CONNECT_E_ADVISELIMIT;  // `sink` lets its reference go
    }
  }
  // After 4294967295 the counter wraps to 0 and is stepped on to 1.
  if (++lastCookie_ == 0) ++lastCookie_;  // 0 is never a cookie
  slot->sink = std::move(sink);
  slot->cookie = lastCookie_;
  *cookie = lastCookie_;
  return S_OK;
}

HRESULT CEventSource::Unadvise(DWORD cookie) {
  ComPtr<ITSLEngineNotify> removed;  // released after the lock, so its end cannot call back into it
  CSingleLock lock(&lock_, TRUE);
  for (Connection& connection : slots_) {
    if (connection.sink && connection.cookie == cookie) {
      removed = std::move(connection.sink);
      connection.cookie = 0;
      return S_OK;
    }
  }
  // Also the answer for cookie 0 and for a cookie removed before, since an empty slot never
  // matches.
  return CONNECT_E_NOCONNECTION;
}

HRESULT CEventSource::EnumConnections(IEnumConnections** connections) {
  if (connections == nullptr) return E_POINTER;
  *connections = nullptr;
  try {
    std::vector<CONNECTDATA> live;
    CSingleLock lock(&lock_, TRUE);
    live.reserve(slots_.size());  // nothing below throws once a reference is taken
    for (const Connection& connection : slots_) {
      if (!connection.sink) continue;
      live.push_back({connection.sink.Get(), connection.cookie});
      connection.sink->AddRef();
    }
    // Building the enumeration may fail and release sinks, and a release can run client code if
    // Unadvise has dropped the slot's reference meanwhile.
    lock.Unlock();
    return MakeEnum(std::move(live), connections);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CEventSource::EnumPoints(IEnumConnectionPoints** points) {
  if (points == nullptr) return E_POINTER;
  *points = nullptr;
  try {
    // The vector is built before AddRef, so a failed allocation leaves no reference behind.
    std::vector<IConnectionPoint*> all{this};
    AddRef();
    return MakeEnum(std::move(all), points);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Counts empty slots too: it is a bound for SinkAt, not the number of connected clients.
std::size_t CEventSource::SlotCount() {
  CSingleLock lock(&lock_, TRUE);
  return slots_.size();
}

ComPtr<ITSLEngineNotify> CEventSource::SinkAt(std::size_t slot) {
  CSingleLock lock(&lock_, TRUE);
  // The copy holds its own reference, so the caller can use the sink outside the lock even if
  // Unadvise runs meanwhile. It is null for an empty slot or one past the end, which the caller
  // must check.
  return slot < slots_.size() ? slots_[slot].sink : nullptr;
}

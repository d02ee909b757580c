/*
 * Builds enumerators over lists of connections or connection points that no longer change.
 * MakeEnum moves the list into a reference-counted snapshot, and each enumerator walks that
 * snapshot with a position of its own. The snapshot keeps one reference per element until its last
 * enumerator goes, and Next adds another for the caller to release. The position has no lock, so
 * threads should not share one enumerator without their own.
 */
#include "platform/connectionpoint.h"

#include <memory>

namespace tsl::com {

namespace {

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
class CSnapshotEnum final : public Object<Enum> {
 public:
  // Not copyable, because a second copy would release the same references again.
  class Snapshot {
   public:
    explicit Snapshot(std::vector<Element> elements) noexcept : elements_(std::move(elements)) {}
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
    // count of 1.
    if (out == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
    const std::vector<Element>& elements = snapshot_->Elements();
    ULONG given = 0;
    // With three elements and the position at 2, Next(2) hands out one, sets *fetched to 1 and
    // returns S_FALSE.
    for (; given < count && position_ < elements.size(); ++given) out[given] = Hand(elements[position_++]);
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const std::size_t left = snapshot_->Elements().size() - position_;
    // Stops at the end, so the position never exceeds the size and the subtraction above cannot
    // wrap.
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  // The copy starts at the current position and then moves independently; no element's reference
  // count changes.
  HRESULT Clone(Enum** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    try {
      *copy = MakeObject<CSnapshotEnum>(snapshot_, position_).Detach();
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  std::shared_ptr<const Snapshot> snapshot_;
  std::size_t position_;
};

// Takes over the references of the elements, also when it fails.
template <class Enum, class Element>
HRESULT MakeEnum(std::vector<Element> elements, Enum** out) {
  if (out == nullptr) {
    for (Element& element : elements) Drop(element);
    return E_POINTER;
  }
  *out = nullptr;
  using Snapshot = typename CSnapshotEnum<Enum, Element>::Snapshot;
  std::shared_ptr<const Snapshot> snapshot;
  try {
    snapshot = std::make_shared<const Snapshot>(std::move(elements));
  } catch (const std::bad_alloc&) {
    // The allocation fails before the snapshot's constructor runs, so the vector has not been
    // moved from and still lists every element.
    for (Element& element : elements) Drop(element);
    return E_OUTOFMEMORY;
  }
  // From here on the snapshot owns the references, even if what follows fails.
  try {
    *out = MakeObject<CSnapshotEnum<Enum, Element>>(snapshot, 0).Detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    // No Drop here: the local `snapshot` releases the elements on return, and a second release
    // would be one too many.
    return E_OUTOFMEMORY;
  }
}

}  // namespace

HRESULT MakeConnectionEnum(std::vector<CONNECTDATA> connections, IEnumConnections** out) {
  return MakeEnum(std::move(connections), out);
}

HRESULT MakeConnectionPointEnum(std::vector<IConnectionPoint*> points, IEnumConnectionPoints** out) {
  return MakeEnum(std::move(points), out);
}

}  // namespace tsl::com

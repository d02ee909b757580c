#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/connectionpoint.h"

namespace {

using tsl::com::ComPtr;

struct ITicks : IUnknown {
  virtual HRESULT Tick(int seq) = 0;
};
TSL_INTERFACE_ID(ITicks, "{0B2C4E10-2222-4A00-8000-000000000001}")

class CContainer final : public tsl::com::Object<IConnectionPointContainer> {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return point.EnumPoints(points); }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override { return point.Find(iid, out); }
  HRESULT Fire(int seq) { return point.Fire(&ITicks::Tick, seq); }

  tsl::com::CConnectionPoint<ITicks> point{*this};
};

// Counts the live sinks, so a test sees when the last reference ends one. Remembers the
// highest sequence number it heard; the hook runs inside the call.
class CTickSink final : public tsl::com::Object<ITicks> {
 public:
  explicit CTickSink(std::atomic<int>& live) : live_(live) { ++live_; }
  ~CTickSink() override { --live_; }
  HRESULT Tick(int seq) override {
    int heard = highest.load();
    while (seq > heard && !highest.compare_exchange_weak(heard, seq)) {
    }
    if (hook) hook();
    return S_OK;
  }

  std::atomic<int> highest{0};
  std::function<void()> hook;

 private:
  std::atomic<int>& live_;
};

DWORD Advise(CContainer& container, CTickSink* sink) {
  DWORD cookie = 0;
  EXPECT_EQ(container.point.Advise(static_cast<ITicks*>(sink), &cookie), S_OK);
  return cookie;
}

// A sink that leaves while it is called stays alive until that call has returned, and goes
// as soon as the event has been fired; one that leaves between events goes at once.
TEST(ConnectionPoint, AnUnadvisedSinkIsReleasedOnceNoEventIsUnderWay) {
  auto container = tsl::com::MakeObject<CContainer>();
  std::atomic<int> quitterLive{0}, otherLive{0};
  DWORD quitterCookie = 0;
  {
    auto quitter = tsl::com::MakeObject<CTickSink>(quitterLive);
    quitterCookie = Advise(*container.Get(), quitter.Get());
    quitter->hook = [&] {
      EXPECT_EQ(container->point.Unadvise(quitterCookie), S_OK);
      EXPECT_EQ(quitterLive.load(), 1);  // the point's reference outlives the call
    };
  }  // from here the point holds the quitter's only reference
  auto other = tsl::com::MakeObject<CTickSink>(otherLive);
  const DWORD otherCookie = Advise(*container.Get(), other.Get());
  ASSERT_EQ(container->Fire(1), S_OK);
  EXPECT_EQ(other->highest.load(), 1);  // after the quitter left, in the same event
  EXPECT_EQ(quitterLive.load(), 0);     // gone with the event's end
  EXPECT_EQ(container->point.Unadvise(quitterCookie), CONNECT_E_NOCONNECTION);

  other.Reset();
  EXPECT_EQ(otherLive.load(), 1);
  ASSERT_EQ(container->point.Unadvise(otherCookie), S_OK);
  EXPECT_EQ(otherLive.load(), 0);  // no event under way: released at once
}

// Two threads fire while a third connects and disconnects sinks, more at a time than a
// chunk of slots holds. A sink connected before an event starts hears it; one disconnected
// before an event starts does not; every sink is released exactly once.
TEST(ConnectionPoint, FiringWhileSinksComeAndGo) {
  auto container = tsl::com::MakeObject<CContainer>();
  std::atomic<int> live{0};
  std::atomic<int> done{0};  // the highest sequence number fired to its end
  std::atomic<bool> stop{false};
  std::thread numbered([&] {
    for (int seq = 1; !stop.load(); ++seq) {
      container->Fire(seq);
      done.store(seq);
    }
  });
  std::thread noise([&] {
    while (!stop.load()) container->Fire(0);
  });
  // The sequence number of the first event to start after now.
  auto nextToStart = [&] { return done.load() + 2; };
  auto waitFor = [&](int seq) {
    while (done.load() < seq) std::this_thread::yield();
  };

  for (int round = 0; round < 200; ++round) {
    std::vector<ComPtr<CTickSink>> sinks;
    std::vector<DWORD> cookies;
    for (int i = 0; i < 6; ++i) {
      sinks.push_back(tsl::com::MakeObject<CTickSink>(live));
      cookies.push_back(Advise(*container.Get(), sinks.back().Get()));
    }
    const int heard = nextToStart();
    waitFor(heard);
    for (std::size_t i = 0; i < sinks.size(); ++i) {
      EXPECT_GE(sinks[i]->highest.load(), heard) << "round " << round << " sink " << i;
      ASSERT_EQ(container->point.Unadvise(cookies[i]), S_OK);
    }
    const int unheard = nextToStart();
    waitFor(unheard);
    for (std::size_t i = 0; i < sinks.size(); ++i) {
      EXPECT_LT(sinks[i]->highest.load(), unheard) << "round " << round << " sink " << i;
    }
  }
  stop.store(true);
  numbered.join();
  noise.join();
  EXPECT_EQ(live.load(), 0);  // none left waiting for its release
}

}  // namespace

// Many threads at once (run under ThreadSanitizer in CI): tasks started, cancelled and
// finished while the phone comes and goes and sinks come and go.
#include <atomic>
#include <map>

#include "ComFixture.h"

namespace comtest {
namespace {

// Races two threads that start and cancel tasks against one that attaches and removes the phone
// and one that connects short-lived sinks. Afterwards the state changes recorded by the fixture's
// sink are compared with the totals the starters kept. Count picks the matching changes out of the
// recorded texts and skips texts of another form. The starters are joined before stop is set, so
// the disturbance lasts as long as they run.
int Count(const std::vector<std::string>& texts, const std::function<bool(int, int)>& match) {
  int count = 0;
  for (const std::string& text : texts) {
    int from = 0, to = 0;
    if (std::sscanf(text.c_str(), "StateChanged(%d,%d)", &from, &to) == 2 && match(from, to)) ++count;
  }
  return count;
}

// State 12 is not among these: a cancelled task goes from one of them to 12 and from there to 3.
bool IsTask(int state) { return state == 4 || state == 6 || state == 8; }

TEST_F(EngineTest, TasksPhonesAndSinksFromManyThreads) {
  constexpr int kRounds = 150;
  std::atomic<int> started{0}, cancelled{0};
  std::atomic<bool> stop{false};

  auto starter = [&](int seed) {
    HRESULT (ITSLEngine::*const tasks[])() = {&ITSLEngine::ReadPhone, &ITSLEngine::ErasePhone,
                                              &ITSLEngine::WritePhone};
    for (int i = 0; i < kRounds; ++i) {
      // The seed keeps the starters one task apart: for i = 4, seed 0 gives index 1 (erase) and
      // seed 1 gives index 2 (write).
      const HRESULT hr = (engine_.Get()->*tasks[(i + seed) % 3])();
      // A refused start is expected here, as the phone may be gone or the other starter's task
      // running. It is not counted, since no events are expected for it.
      if (hr == S_OK) ++started;
      else EXPECT_EQ(hr, E_FAIL);
      if ((i + seed) % 2 == 0) {
        VARIANT_BOOL begun = VARIANT_FALSE;
        EXPECT_EQ(engine_->Cancel(&begun), S_OK);
        // Cancel returns S_OK even when there was nothing to cancel, so only the flag decides
        // whether a change to 12 is due.
        if (begun == VARIANT_TRUE) ++cancelled;
      }
      BSTR id, type;
      MediaType media = MEDIA_UNKNOWN;
      const HRESULT info = engine_->GetPhoneInfo(&id, &type, &media);
      EXPECT_TRUE(info == S_OK || info == E_FAIL) << info;
      const HRESULT query = engine_->QuerySupport(TSL_ENG_ITEM_PHONE);
      EXPECT_TRUE(query == S_OK || query == E_FAIL) << query;
    }
  };
  std::thread phone([&] {
    while (!stop) {
      control_->Attach();
      control_->Remove();
    }
  });
  std::thread sinks([&] {
    while (!stop) {
      auto sink = tsl::com::MakeObject<CRecordingSink>();
      // Locals are destroyed in reverse order, so the connection ends before the test gives up its
      // sink, possibly in the middle of an event.
      CConnection connection(engine_.Get(), static_cast<ITSLEngineNotify*>(sink.Get()));
      TSLEngState state = TSL_ENG_STATE_UNKNOWN;
      EXPECT_EQ(engine_->get_State(&state), S_OK);
    }
  });
  std::thread first(starter, 0), second(starter, 1);
  first.join();
  second.join();
  stop = true;
  phone.join();
  sinks.join();

  ASSERT_TRUE(WaitUntilIdle());
  // Every task that started ends exactly once, from its worker; every cancel that began is seen.
  auto ends = [](int from, int to) { return to == 3 && (IsTask(from) || from == 12); };
  // The engine can be idle before the sink has recorded the last ends, so this waits up to 2000
  // times 5 ms, ten seconds, for them.
  for (int i = 0; i < 2000 && Count(sink_->Texts(), ends) < started; ++i) Sleep(5);
  const std::vector<std::string> texts = sink_->Texts();
  EXPECT_GT(started, 0);
  EXPECT_EQ(Count(texts, [](int from, int to) { return from == 3 && IsTask(to); }), started);
  EXPECT_EQ(Count(texts, ends), started);
  EXPECT_EQ(Count(texts, [](int from, int to) { return IsTask(from) && to == 12; }), cancelled);
}

}  // namespace
}  // namespace comtest

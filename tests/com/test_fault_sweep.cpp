// Every operation of the simulated phone, taken from the phone's own list, made to fail once
// and then always while the phone attaches and during an erase, a read and a write of
// everything, on the demo and the legacy phone. Whatever fails, the task ends, the engine is
// idle again, the phone image still loads, and a failure the engine met reached the client as
// an AdapterError or ComError event, unless the phone's behaviour makes it no failure at all
// (the short list below).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ComFixture.h"

namespace comtest {
namespace {

// Marks that tie an event to the injected fault.
constexpr HRESULT kFault = static_cast<HRESULT>(0x80040E42);
constexpr LONG kFaultAdapterError = 4242;

enum class Phase { Attach, Erase, Read, Write };
const char* Name(Phase phase) {
  switch (phase) {
    case Phase::Attach: return "attach";
    case Phase::Erase: return "erase";
    case Phase::Read: return "read";
    case Phase::Write: return "write";
  }
  return "?";
}

// A failure the engine meets and rightly keeps to itself, each for the operation and phase
// named, with the reason.
struct Silent {
  const char* operation;
  const char* phase;
  const char* why;
};
constexpr Silent kSilent[] = {
    {"CallerGroup.GetVibra", "read",
     "a group's vibration setting is stored when its read succeeds; on failure the group's adapter error is "
     "fetched and not reported (the group has no setting)"},
    // To-do list: the count only sizes the progress; the work that follows lists the entries
    // itself and reports what fails there.
    {"TodoService.GetCount", "read", "a to-do count the phone cannot tell adds nothing to the progress total"},
    {"TodoService.GetCount", "erase", "a to-do count the phone cannot tell adds nothing to the progress total"},
    {"TodoService.GetCount", "write", "a to-do count the phone cannot tell adds nothing to the progress total"},
    {"CalendarService.GetLocations", "erase",
     "the calendar service's lists only size the erase's progress (0 when one cannot be had, as the calendar's "
     "count says); the erase clears each kind with DeleteAll, which needs no list"},
    {"CalendarService.GetLocations", "read",
     "a failed list while counting only makes the progress total 0, as the calendar's count says; the read lists "
     "each kind again and reports a failure there, so one failure while counting loses nothing"},
    {"LegacyCalendarService.EntryDone", "read",
     "the legacy calendar's acknowledgement of an entry taken over: the entry is in memory already and its result "
     "is not asked for"},
    // Profiles: the profile service has no profile at some of the indexes asked, and says so only
    // by failing the read.
    {"ProfileService.ReadProfile", "read", "a profile index the phone cannot read is skipped: no profile is there"},
    {"ProfileService.ReadProfile", "erase", "an erase resets only the profiles the phone can read"},
};

// Failures the engine reports with a number of its own in place of the phone's, by operation
// prefix: heard when an AdapterError with that number arrives.
struct Renumbered {
  const char* prefix;
  long adapterError;
};
constexpr Renumbered kRenumbered[] = {
    // A first-generation entry's field that cannot be read is reported as 7935 (0x1EFF) for its
    // entry: its data object has no adapter error to ask for.
    {"LegacyMeetingData.Get", 0x1EFF}, {"LegacyCallData.Get", 0x1EFF},
    {"LegacyMemoData.Get", 0x1EFF},    {"LegacyBirthdayData.Get", 0x1EFF},
    {"IndexedMeetingData.Get", 0x1EFF}, {"IndexedCallData.Get", 0x1EFF},
    {"IndexedMemoData.Get", 0x1EFF},    {"IndexedBirthdayData.Get", 0x1EFF},
};

bool IsSilent(const std::string& operation, Phase phase) {
  return std::any_of(std::begin(kSilent), std::end(kSilent), [&](const Silent& s) {
    return operation == s.operation && std::string(Name(phase)) == s.phase;
  });
}

// An event that carries the injected fault: its adapter error, its HRESULT, or -1 where even
// the adapter error could not be asked for.
bool CarriesFault(const Event& event) {
  long code = 0, item = 0;
  char name[32] = {};
  if (std::sscanf(event.text.c_str(), "%31[A-Za-z](%ld,%ld)", name, &code, &item) != 3) return false;
  const std::string kind = name;
  if (kind == "AdapterError") return code == kFaultAdapterError || code == -1;
  if (kind == "ComError") return code == kFault;
  return false;
}

// One test per phase, so that the phases run side by side.
class FaultSweep : public EngineTest, public ::testing::WithParamInterface<Phase> {
 protected:
  // Hundreds of tasks: the phone's long pauses are shortened for them, not skipped.
  void SetUp() override {
    ::setenv("TSL_PHONE_WAIT_MAX_MS", "1", 1);
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    ::unsetenv("TSL_PHONE_WAIT_MAX_MS");
  }

  std::vector<std::string> Operations() {
    LONG count = 0;
    EXPECT_EQ(control_->GetOperationCount(&count), S_OK);
    std::vector<std::string> names;
    for (LONG i = 0; i < count; ++i) {
      BSTR name;
      EXPECT_EQ(control_->GetOperation(i, &name), S_OK);
      names.push_back(Utf16ToUtf8(name.str()));
    }
    return names;
  }
  std::map<std::string, LONG> CallCounts(const std::vector<std::string>& operations) {
    std::map<std::string, LONG> counts;
    for (const std::string& operation : operations) {
      control_->GetCallCount(BSTR(Utf8ToUtf16(operation)), &counts[operation]);
    }
    return counts;
  }

  // A fresh copy of the phone, attached.
  std::string Fresh(const std::string& image, int serial) {
    const std::string path = TempDir() + "/sweep-" + std::to_string(serial) + ".json";
    std::filesystem::copy_file(image, path, std::filesystem::copy_options::overwrite_existing);
    return path;
  }
  ::testing::AssertionResult Attach(const std::string& path) {
    const HRESULT hr = control_->SwitchImage(BSTR(Utf8ToUtf16(path)));
    control_->WaitForNotifications();
    if (FAILED(hr)) return ::testing::AssertionFailure() << path << " does not load: " << TakeErrorObject().description;
    return ::testing::AssertionSuccess();
  }

  // Runs the phase; the problems it shows, if any.
  std::string Run(Phase phase, const std::string& path) {
    sink_->Clear();
    if (phase == Phase::Attach) return Attach(path) ? "" : "the phone did not attach";
    HRESULT (ITSLEngine::*start)() = phase == Phase::Erase ? &ITSLEngine::ErasePhone
                                     : phase == Phase::Read ? &ITSLEngine::ReadPhone
                                                            : &ITSLEngine::WritePhone;
    if (const HRESULT hr = (engine_.Get()->*start)(); hr != S_OK) return "the task did not start: " + std::to_string(hr);
    if (!WaitForTaskEnd()) return "the task did not end";
    if (!WaitUntilIdle()) return "the engine did not return to idle";
    return "";
  }

  bool HeardFault(const std::string& operation) {
    const std::vector<Event> events = sink_->Events();
    if (std::any_of(events.begin(), events.end(), CarriesFault)) return true;
    for (const Renumbered& r : kRenumbered) {
      if (operation.rfind(r.prefix, 0) != 0) continue;
      const std::string mark = "AdapterError(" + std::to_string(r.adapterError) + ",";
      return std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.text.rfind(mark, 0) == 0; });
    }
    return false;
  }
  std::string EventList() {
    std::string list;
    for (const std::string& text : sink_->Texts()) {
      if (text.rfind("ProgressResp", 0) != 0) list += " " + text;
    }
    return list;
  }
};

TEST_P(FaultSweep, EveryFailureIsHeardAndNothingHangsOrBreaks) {
  const Phase phase = GetParam();
  const std::vector<std::string> operations = Operations();
  ASSERT_FALSE(operations.empty());
  ASSERT_EQ(engine_->Select(TSL_ENG_ITEM_PHONE, VARIANT_TRUE), S_OK);
  std::vector<std::string> problems;
  std::set<std::string> silentSeen;
  int serial = 0;
  for (const char* image : {TSL_DEMO_PHONE, TSL_LEGACY_PHONE}) {
    // A write needs the memory of one clean read; the other phases need no memory.
    if (phase == Phase::Write) {
      ASSERT_TRUE(Attach(Fresh(image, serial++)));
      ASSERT_EQ(Run(Phase::Read, ""), "");
    }
    for (const std::string& operation : operations) {
      for (const LONG times : {LONG{1}, QCLSIM_ALWAYS}) {
        const std::string where = std::filesystem::path(image).filename().string() + " " + Name(phase) + " " +
                                  operation + (times == 1 ? " once" : " always") + ": ";
        const std::string path = Fresh(image, serial++);
        if (phase != Phase::Attach && !Attach(path)) problems.push_back(where + "a fresh phone did not attach");
        ASSERT_EQ(control_->SetFault(BSTR(Utf8ToUtf16(operation)), times, kFault, kFaultAdapterError), S_OK);
        const LONG before = CallCounts({operation}).at(operation);
        if (const std::string problem = Run(phase, path); !problem.empty()) problems.push_back(where + problem);
        const bool called = CallCounts({operation}).at(operation) > before;
        control_->ClearFaults();
        if (called && !HeardFault(operation)) {
          if (IsSilent(operation, phase))
            silentSeen.insert(operation + " " + Name(phase));
          else
            problems.push_back(where + "failed unheard; events:" + EventList());
        }
        // What the failing phone saved is a phone the next attach takes.
        control_->Remove();
        if (!Attach(path)) problems.push_back(where + "the image no longer loads");
      }
    }
  }
  for (const Silent& silent : kSilent) {
    if (std::string(silent.phase) != Name(phase)) continue;
    EXPECT_TRUE(silentSeen.count(std::string(silent.operation) + " " + silent.phase))
        << silent.operation << " " << silent.phase << " is listed as silent but never failed unheard";
  }
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(Phases, FaultSweep, ::testing::Values(Phase::Write, Phase::Attach, Phase::Erase, Phase::Read),
                         [](const ::testing::TestParamInfo<Phase>& info) { return std::string(Name(info.param)); });

}  // namespace
}  // namespace comtest

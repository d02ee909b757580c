// The engine object: its interfaces, the state gate, each method's working state, pointer
// checks and error objects, and the tasks on their worker threads.
#include "ComFixture.h"

#include <atomic>

#include "platform/messages.h"

namespace comtest {
namespace {

// The cast gets a number past the compiler that the engine does not know as an item; the methods
// that take an item are expected to turn it down with E_INVALIDARG.
constexpr TSLEngItem kBadItem = static_cast<TSLEngItem>(999);

// Builds the text the sink records for a state event, so StateChange(3, 13) gives
// "StateChanged(3,13)". The texts are compared whole, hence no space after the comma.
std::string StateChange(int from, int to) {
  return "StateChanged(" + std::to_string(from) + "," + std::to_string(to) + ")";
}

// The pair of events a synchronous method leaves behind. State 3 is idle, so Around(13) is
// StateChanged(3,13) followed by StateChanged(13,3).
std::vector<std::string> Around(int working) { return {StateChange(3, working), StateChange(working, 3)}; }

// Source and GUID are the same for every failure; only the description varies. EXPECT rather than
// ASSERT lets one run show all the fields that differ.
void ExpectErrorObject(const ErrorObject& error, const std::string& description) {
  EXPECT_TRUE(error.present);
  EXPECT_EQ(error.description, description);
  EXPECT_EQ(error.source, "Quenda.TSLEngine.1");
  EXPECT_EQ(error.guid, IID_ITSLEngine);
}

TEST_F(EngineTest, AnswersItsInterfacesWithOneIdentity) {
  ComPtr<IUnknown> identity = engine_.As<IUnknown>();
  for (const IID& iid : {IID_ISupportErrorInfo, IID_IConnectionPointContainer, IID_ITSLEngine, IID_IMarshal}) {
    // Whichever interface is asked for, its pointer can be held as IUnknown, because every COM
    // interface begins with those three methods. Being local to the loop, it gives back its
    // reference before the next interface is asked for.
    ComPtr<IUnknown> answer;
    ASSERT_EQ(engine_->QueryInterface(iid, reinterpret_cast<void**>(&answer)), S_OK) << tsl::com::GuidToString(iid);
    // Interface pointers of one object may differ in value, so the comparison goes through the
    // object's identity and not through the pointers themselves.
    EXPECT_TRUE(tsl::com::IsSameObject(answer.Get(), identity.Get())) << tsl::com::GuidToString(iid);
  }
  ComPtr<IUnknown> none;
  // The engine calls this interface on its sinks and does not implement it, so asking the engine
  // for it must fail.
  EXPECT_EQ(engine_->QueryInterface(IID_ITSLEngineNotify, reinterpret_cast<void**>(&none)), E_NOINTERFACE);

  const auto support = engine_.As<ISupportErrorInfo>();
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITSLEngine), S_OK);
  // S_FALSE is a success code, so the exact value is compared; a FAILED check could not tell this
  // answer from S_OK.
  for (const IID& iid : {IID_IConnectionPointContainer, IID_ISupportErrorInfo, IID_IUnknown, IID_IMarshal}) {
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(iid), S_FALSE) << tsl::com::GuidToString(iid);
  }
  // Starting from UNKNOWN shows that get_State really wrote the idle state.
  TSLEngState state = TSL_ENG_STATE_UNKNOWN;
  EXPECT_EQ(engine_->get_State(&state), S_OK);
  EXPECT_EQ(state, TSL_ENG_STATE_IDLE);
}

// Every gated synchronous method passes through its own working state and back, on success and
// on failure alike; pointer checks before the gate raise nothing.
TEST_F(EngineTest, SynchronousMethodsPassThroughTheirWorkingState) {
  VARIANT_BOOL flag = 5;
  BSTR id, type;
  MediaType media = MEDIA_USB;
  // The lambdas hold the locals above by reference and run later, in the loop. The rows show two
  // kinds of pointer check: GetPhoneInfo and get_PhoneDateTime look at their pointers inside the
  // working state, so E_POINTER comes with a pair of events, while IsWrittenToSim, Cancel and
  // get_State look first and expect an empty list.
  const struct {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT expected;
    std::vector<std::string> events;
  } cases[] = {
      {"Initialize", [&] { return engine_->Initialize(); }, S_OK, Around(13)},
      {"QueryMemory of an unknown item", [&] { return engine_->QueryMemory(kBadItem); }, E_INVALIDARG, Around(9)},
      {"QuerySupport of an unknown item", [&] { return engine_->QuerySupport(kBadItem); }, E_INVALIDARG, Around(10)},
      {"QueryMemory with an empty memory", [&] { return engine_->QueryMemory(TSL_ENG_ITEM_PHONE); }, S_OK, Around(9)},
      {"Select", [&] { return engine_->Select(TSL_ENG_ITEM_PHONEBOOK, VARIANT_TRUE); }, S_OK, Around(11)},
      {"Select of an unknown item", [&] { return engine_->Select(kBadItem, VARIANT_TRUE); }, E_INVALIDARG, Around(11)},
      {"ReadFile of a lower item", [&] { return engine_->ReadFile(TSL_ENG_ITEM_CONTACTS, BSTR(u"x.csv")); },
       E_NOTIMPL, Around(5)},
      {"ReadFile of an unknown item", [&] { return engine_->ReadFile(kBadItem, BSTR(u"x.csv")); }, E_INVALIDARG,
       Around(5)},
      {"WriteFile of a lower item", [&] { return engine_->WriteFile(TSL_ENG_ITEM_WAP_SETTINGS, BSTR(u"x.csv")); },
       E_NOTIMPL, Around(7)},
      {"WriteFile of the root", [&] { return engine_->WriteFile(TSL_ENG_ITEM_PHONE, BSTR(u"x.csv")); }, E_NOTIMPL,
       Around(7)},
      {"GetPhoneInfo without a MediaType", [&] { return engine_->GetPhoneInfo(&id, &type, nullptr); }, E_POINTER,
       Around(14)},
      {"GetPhoneInfo without a PhoneId", [&] { return engine_->GetPhoneInfo(nullptr, &type, &media); }, E_POINTER,
       Around(14)},
      {"PhoneDateTime without a pointer", [&] { return engine_->get_PhoneDateTime(nullptr); }, E_POINTER, Around(15)},
      {"IsWrittenToSim of an unknown item", [&] { return engine_->IsWrittenToSim(kBadItem, &flag); }, E_INVALIDARG,
       Around(17)},
      {"IsWrittenToSim without a pointer", [&] { return engine_->IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM, nullptr); },
       E_POINTER, {}},
      {"Cancel without a pointer", [&] { return engine_->Cancel(nullptr); }, E_POINTER, {}},
      {"State without a pointer", [&] { return engine_->get_State(nullptr); }, E_POINTER, {}},
  };
  for (const auto& c : cases) {
    sink_->Clear();
    // Drops an error object left on this thread by the previous case, which would otherwise make a
    // successful call look as if it had reported a failure.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(), c.expected) << c.what;
    // There is no wait here: a synchronous method must have delivered both events by the time it
    // returns. The next case's list begins at state 3 again, so a state that was not restored
    // would show there too.
    EXPECT_EQ(sink_->Texts(), c.events) << c.what;
    const ErrorObject error = TakeErrorObject();
    // A failed call owes the client an error object even when it raised no event, as with the null
    // pointers refused before the gate.
    if (FAILED(c.expected)) {
      ExpectErrorObject(error, SystemMessageText(static_cast<DWORD>(c.expected)));
    } else {
      EXPECT_FALSE(error.present) << c.what;
    }
  }
}

TEST_F(EngineTest, CancelWhileIdleStartsNothing) {
  // Preset to the opposite of the expected answer, so a Cancel that leaves the flag alone is
  // caught. Having nothing to cancel is still S_OK.
  VARIANT_BOOL started = VARIANT_TRUE;
  EXPECT_EQ(engine_->Cancel(&started), S_OK);
  EXPECT_EQ(started, VARIANT_FALSE);
  EXPECT_TRUE(sink_->Texts().empty());
}

// The component's own failures carry its own texts.
TEST_F(EngineTest, OwnFailuresCarryTheComponentsTexts) {
  VARIANT_BOOL onSim = VARIANT_TRUE;
  // The item is a valid one, so the call gets past the E_INVALIDARG answer that kBadItem receives
  // and fails on the empty memory instead.
  EXPECT_EQ(engine_->IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM, &onSim), TSL_E_NO_DATA);
  ExpectErrorObject(TakeErrorObject(), "There is no data in Engine's memory or file.");
  EXPECT_EQ(sink_->Texts(), Around(17));
}

TEST_F(EngineTest, PhoneInfoReplacesWhatWasPassedIn) {
  // All three arguments start with values that differ from every answer expected below, so an
  // argument left untouched cannot pass. Without a phone the old strings must become empty, not
  // stay as they were.
  BSTR id(u"old id"), type(u"old type");
  MediaType media = MEDIA_IRDA;
  ASSERT_EQ(engine_->GetPhoneInfo(&id, &type, &media), S_OK);
  EXPECT_EQ(id.str(), u"");
  EXPECT_EQ(type.str(), u"");
  EXPECT_EQ(media, MEDIA_UNKNOWN);
  EXPECT_EQ(sink_->Texts(), Around(14));

  AttachPhone();
  ASSERT_EQ(engine_->GetPhoneInfo(&id, &type, &media), S_OK);
  EXPECT_EQ(id.str(), u"QD-RM2040-0042");
  EXPECT_EQ(type.str(), u"RM-2040");
  EXPECT_EQ(media, MEDIA_USB);
  EXPECT_TRUE(sink_->WaitFor("DeviceNotify(0)"));
  RemovePhone();
  // The removal notice is awaited before the next query, so that GetPhoneInfo is asked only after
  // the engine has announced that the phone is gone.
  EXPECT_TRUE(sink_->WaitFor("DeviceNotify(1)"));
  ASSERT_EQ(engine_->GetPhoneInfo(&id, &type, &media), S_OK);
  EXPECT_EQ(type.str(), u"");
}

// A task: the working state on the caller's thread, the task's failure as ComError with item
// -1 from the worker, then idle again from the worker.
TEST_F(EngineTest, FailedTaskEndsWithComErrorFromTheWorker) {
  // Each pair is a method that starts a task and the working state it must enter. The list's type
  // is spelled out because auto cannot deduce it from nested braces.
  for (const auto& [start, working] : std::initializer_list<std::pair<HRESULT (ITSLEngine::*)(), int>>{
           {&ITSLEngine::ErasePhone, 8}, {&ITSLEngine::WritePhone, 6}}) {
    sink_->Clear();
    // S_OK means only that the task was started. The missing phone is found later, on the worker,
    // and reaches the client as an event.
    ASSERT_EQ((engine_.Get()->*start)(), S_OK);
    ASSERT_TRUE(WaitForTaskEnd());
    const std::vector<Event> events = sink_->Events();
    // Start, failure and return to idle are the least a failed task raises; the check also keeps
    // the indexing below within the vector.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().text, StateChange(3, working));
    EXPECT_EQ(events.front().thread, std::this_thread::get_id());
    // The return to idle comes last, so the failure is the event just before it: with three
    // events, index 1.
    const Event& failure = events[events.size() - 2];
    // Without a phone, neither task touches anything.
    EXPECT_EQ(failure.text, "ComError(" + std::to_string(TSL_E_PHONE_NOT_ATTACHED) + ",-1)");
    // The error object is the one recorded along with the event. COM keeps error information per
    // thread, so the worker's object could not be fetched from the test's thread afterwards.
    ExpectErrorObject(failure.error, "Phone was not attached.");
    EXPECT_NE(failure.thread, std::this_thread::get_id());
    EXPECT_EQ(events.back().text, StateChange(working, 3));
    EXPECT_EQ(events.back().thread, failure.thread);
  }
}

TEST_F(EngineTest, WritingAnEmptyMemoryToAPhoneFailsWithNoData) {
  AttachPhone();
  // Starting succeeds although there is nothing to write; the empty memory is discovered by the
  // task itself.
  ASSERT_EQ(engine_->WritePhone(), S_OK);
  ASSERT_TRUE(WaitForTaskEnd());
  const std::vector<Event> events = sink_->Events();
  // The list was not cleared after the attach and may hold other events too, so the failure is
  // searched for by its prefix. rfind with position 0 can match only at the very start of the
  // text.
  const auto failure = std::find_if(events.begin(), events.end(),
                                    [](const Event& e) { return e.text.rfind("ComError", 0) == 0; });
  // Stops the test before the end iterator would be dereferenced.
  ASSERT_NE(failure, events.end());
  EXPECT_EQ(failure->text, "ComError(" + std::to_string(TSL_E_NO_DATA) + ",-1)");
  ExpectErrorObject(failure->error, "There is no data in Engine's memory or file.");
}

// While a task runs (here held in an event on its worker) every method but State and Cancel is
// refused with E_FAIL and raises nothing; Cancel switches to cancelling once.
TEST_F(EngineTest, GateRefusesEverythingWhileATaskRuns) {
  const std::thread::id client = std::this_thread::get_id();
  sink_->SetHook([this, client](const Event& event) {
    // Only worker events may block. The start event comes on the client's own thread, and holding
    // that would leave nobody to open the barrier.
    const bool fromWorker = event.thread != client;
    if (fromWorker && (event.text.rfind("ProgressResp", 0) == 0 || event.text.rfind("ComError", 0) == 0 ||
                       event.text.rfind("AdapterError", 0) == 0))
      barrier_.Hold();
  });
  AttachPhone();
  ASSERT_EQ(engine_->ReadPhone(), S_OK);
  ASSERT_TRUE(barrier_.WaitUntilHeld());
  // Removes the start event, so that the empty list checked after the refused calls speaks for
  // those calls alone.
  sink_->Clear();

  VARIANT_BOOL flag = VARIANT_FALSE;
  BSTR id, type;
  MediaType media = MEDIA_UNKNOWN;
  DATE date = 0;
  // All pointers and items here are valid ones, so a refusal can only come from the gate and not
  // from an argument check. The date is a plausible one as well: a DATE counts days, and the .5
  // stands for noon.
  const std::pair<const char*, std::function<HRESULT()>> refused[] = {
      {"GetPhoneInfo", [&] { return engine_->GetPhoneInfo(&id, &type, &media); }},
      {"Initialize", [&] { return engine_->Initialize(); }},
      {"QueryMemory", [&] { return engine_->QueryMemory(TSL_ENG_ITEM_PHONE); }},
      {"QuerySupport", [&] { return engine_->QuerySupport(TSL_ENG_ITEM_PHONE); }},
      {"Select", [&] { return engine_->Select(TSL_ENG_ITEM_PHONE, VARIANT_TRUE); }},
      {"ErasePhone", [&] { return engine_->ErasePhone(); }},
      {"ReadPhone", [&] { return engine_->ReadPhone(); }},
      {"WritePhone", [&] { return engine_->WritePhone(); }},
      {"ReadFile", [&] { return engine_->ReadFile(TSL_ENG_ITEM_PHONEBOOK, BSTR(u"x.csv")); }},
      {"WriteFile", [&] { return engine_->WriteFile(TSL_ENG_ITEM_PHONEBOOK, BSTR(u"x.csv")); }},
      {"get_PhoneDateTime", [&] { return engine_->get_PhoneDateTime(&date); }},
      {"put_PhoneDateTime", [&] { return engine_->put_PhoneDateTime(45000.5); }},
      {"IsWrittenToSim", [&] { return engine_->IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM, &flag); }},
  };
  for (const auto& [what, call] : refused) {
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(call(), E_FAIL) << what;
    // Raising nothing refers to events; the refusal still leaves an error object on the caller's
    // thread.
    ExpectErrorObject(TakeErrorObject(), SystemMessageText(static_cast<DWORD>(E_FAIL)));
  }
  EXPECT_TRUE(sink_->Texts().empty());
  TSLEngState state = TSL_ENG_STATE_UNKNOWN;
  EXPECT_EQ(engine_->get_State(&state), S_OK);
  // Twelve refused calls and more must not have disturbed the state: the held read is still the
  // one in progress.
  EXPECT_EQ(state, TSL_ENG_STATE_READING_PHONE);

  EXPECT_EQ(engine_->Cancel(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(engine_->Cancel(&flag), S_OK);  // cancelling already
  EXPECT_EQ(flag, VARIANT_FALSE);
  // Both Cancel calls returned S_OK, but only the first changed the state, from 4 to 12. A second
  // StateChanged here would mean that cancelling had been entered twice.
  EXPECT_EQ(sink_->Texts(), std::vector<std::string>{StateChange(4, 12)});
  // The hook goes before the barrier opens, so the worker's remaining events no longer pass
  // through it.
  sink_->SetHook(nullptr);
  barrier_.Open();
  // A cancelled task returns to idle from state 12, not from the reading state 4, which is how its
  // end differs from that of a normal read.
  ASSERT_TRUE(sink_->WaitFor(StateChange(12, 3)));
  EXPECT_EQ(engine_->get_State(&state), S_OK);
  EXPECT_EQ(state, TSL_ENG_STATE_IDLE);
}

// A read cancelled before its working pass ends with E_ABORT, described by the system's text,
// then goes idle.
TEST_F(EngineTest, CancelledReadEndsWithAbort) {
  AttachPhone();
  // Everything is selected so that the read has work to announce; the hook below waits for a
  // progress event.
  ASSERT_EQ(engine_->Select(TSL_ENG_ITEM_PHONE, VARIANT_TRUE), S_OK);
  const std::thread::id client = std::this_thread::get_id();
  sink_->SetHook([this, client](const Event& event) {
    // The first progress event gives the total with nothing done yet, so holding the worker there
    // lets Cancel arrive before the read has done its work.
    if (event.thread != client && event.text.rfind("ProgressResp", 0) == 0) barrier_.Hold();
  });
  ASSERT_EQ(engine_->ReadPhone(), S_OK);
  ASSERT_TRUE(barrier_.WaitUntilHeld());
  VARIANT_BOOL started = VARIANT_FALSE;
  EXPECT_EQ(engine_->Cancel(&started), S_OK);
  EXPECT_EQ(started, VARIANT_TRUE);
  barrier_.Open();
  ASSERT_TRUE(sink_->WaitFor(StateChange(12, 3)));
  const std::vector<Event> events = sink_->Events();
  // The abort must come directly before the final change to idle, so it is the last event but one.
  const Event& abort = events[events.size() - 2];
  EXPECT_EQ(abort.text, "ComError(" + std::to_string(E_ABORT) + ",-1)");
  ExpectErrorObject(abort.error, SystemMessageText(static_cast<DWORD>(E_ABORT)));
}

// A cancel right after the start, before the worker has set up its task, still cancels that
// task: it must not go to the previous task's context and be lost.
TEST_F(EngineTest, CancelRightAfterTheStartCancelsTheTask) {
  AttachPhone();
  // A slow phone keeps every read running well past the Cancel that follows its start.
  ASSERT_EQ(control_->SetDelay(BSTR(u"*"), 50), S_OK);
  // Whether Cancel overtakes the worker depends on thread timing, hence the repetition. From the
  // second round on there is also a finished earlier task that a misdirected Cancel could hit.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // Without clearing, the end event of the previous round would still be in the list and could
    // satisfy the wait below at once.
    sink_->Clear();
    ASSERT_EQ(engine_->ReadPhone(), S_OK);
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(engine_->Cancel(&started), S_OK);
    ASSERT_EQ(started, VARIANT_TRUE);
    ASSERT_TRUE(sink_->WaitFor(StateChange(12, 3)));
    const std::vector<Event> events = sink_->Events();
    ASSERT_GE(events.size(), 2u);
    // The state change alone shows that cancelling was entered; E_ABORT shows that the task itself
    // noticed and stopped early.
    EXPECT_EQ(events[events.size() - 2].text, "ComError(" + std::to_string(E_ABORT) + ",-1)");
  }
}

// A sink that cancels as soon as it hears of the start: the cancel comes before the task has
// been set up at all, and must still reach that task.
TEST_F(EngineTest, CancelFromTheStartEventCancelsTheTask) {
  AttachPhone();
  // -1 means the hook never saw the start event, 0 that Cancel found nothing to cancel, 1 that it
  // began cancelling.
  std::atomic<int> cancelStarted{-1};
  sink_->SetHook([this, &cancelStarted](const Event& event) {
    // Cancel raises StateChanged(4,12) and so calls this hook again from within itself; the test
    // for the start event ends that inner call at once.
    if (event.text != StateChange(3, 4)) return;
    VARIANT_BOOL started = VARIANT_FALSE;
    engine_->Cancel(&started);
    cancelStarted = started == VARIANT_TRUE ? 1 : 0;
  });
  sink_->Clear();
  ASSERT_EQ(engine_->ReadPhone(), S_OK);
  // No wait is needed, because the start event is delivered on the caller's thread before
  // ReadPhone returns. ReadPhone still answers S_OK, although its task was cancelled meanwhile.
  EXPECT_EQ(cancelStarted, 1);
  ASSERT_TRUE(sink_->WaitFor(StateChange(12, 3)));
  // The hook refers to a local variable of this test, so it is taken off the sink before that
  // variable goes away.
  sink_->SetHook(nullptr);
  const std::vector<Event> events = sink_->Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].text, "ComError(" + std::to_string(E_ABORT) + ",-1)");
}

// The read of the demo phone as a client sees it.
TEST_F(EngineTest, ReadOfTheDemoPhoneRaisesProgressBetweenStateChanges) {
  AttachPhone();
  ASSERT_EQ(engine_->Select(TSL_ENG_ITEM_PHONE, VARIANT_TRUE), S_OK);
  // Clears the events of the attach and of Select, so that the list starts with the read's own
  // StateChanged(3,4).
  sink_->Clear();
  ASSERT_EQ(engine_->ReadPhone(), S_OK);
  ASSERT_TRUE(WaitForTaskEnd());
  const std::vector<Event> events = sink_->Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().text, StateChange(3, 4));
  EXPECT_EQ(events.front().thread, std::this_thread::get_id());
  EXPECT_EQ(events.back().text, StateChange(4, 3));
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[1].text.rfind("ProgressResp(", 0), 0u) << events[1].text;
  // The last six characters are compared because the total in front of them depends on the phone:
  // for a total of N the text is ProgressResp(N,0,-1).
  EXPECT_EQ(events[1].text.substr(events[1].text.size() - 6), ",0,-1)") << "first the total, nothing done";
  // Starts at 1 because event 0, the start, belongs to the caller's thread.
  for (std::size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].text.rfind("ComError", 0), std::string::npos) << events[i].text;
    EXPECT_NE(events[i].thread, std::this_thread::get_id()) << events[i].text << " comes from the worker";
  }

}

// Only VARIANT_TRUE selects: after Select(phonebook, 1) a read no longer works on the phonebook,
// while after Select(phonebook, VARIANT_TRUE) it does.
TEST_F(EngineTest, OnlyVariantTrueSelects) {
  AttachPhone();
  auto phonebookProgress = [this](VARIANT_BOOL checked) {
    // Deselecting the whole phone first undoes what an earlier pass selected, so the count
    // reflects this pass alone.
    EXPECT_EQ(engine_->Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), S_OK);
    EXPECT_EQ(engine_->Select(TSL_ENG_ITEM_PHONEBOOK, checked), S_OK);
    sink_->Clear();
    EXPECT_EQ(engine_->ReadPhone(), S_OK);
    EXPECT_TRUE(WaitForTaskEnd());
    const std::vector<std::string> texts = sink_->Texts();
    // Counts progress events whose last argument is 100, the phonebook here. The comma in the
    // suffix matters: (40,5,100) counts, (40,5,1100) does not.
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
      return text.rfind("ProgressResp(", 0) == 0 && text.ends_with(",100)");
    }));
  };
  // The selecting pass runs first and must find progress; otherwise the zero expected next would
  // prove nothing.
  const int selected = phonebookProgress(VARIANT_TRUE);
  EXPECT_GT(selected, 0);
  // VARIANT_TRUE is -1, so 1 is a value that C++ takes for true and the engine must not.
  EXPECT_EQ(phonebookProgress(1), 0);
}

// A file error becomes the Win32 error of the file, described by the system.
TEST_F(EngineTest, FileErrorsBecomeWin32Errors) {
  // The directory is missing, not just the file, which is why the expected code is
  // ERROR_PATH_NOT_FOUND and not ERROR_FILE_NOT_FOUND.
  const BSTR missing(Utf8ToUtf16(TempDir() + "/no such dir/none.csv"));
  const HRESULT hr = engine_->ReadFile(TSL_ENG_ITEM_PHONEBOOK, missing);
  EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  ExpectErrorObject(TakeErrorObject(), SystemMessageText(ERROR_PATH_NOT_FOUND));
  // A failed file access still leaves the reading state 5 and returns to idle.
  EXPECT_EQ(sink_->Texts(), Around(5));
}

}  // namespace
}  // namespace comtest

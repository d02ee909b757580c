// The connection point: advising, unadvising, enumerating, and the order and robustness of
// delivery.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ComFixture.h"

namespace comtest {
namespace {

// Something that is not a sink.
class CNotASink final : public tsl::com::Object<IErrorInfo> {
 public:
  // The bodies do not matter: this object only has to be a live COM object that exposes IErrorInfo
  // and not ITSLEngineNotify, so that Advise has something to refuse with CONNECT_E_CANNOTCONNECT.
  HRESULT GetGUID(GUID*) override { return E_NOTIMPL; }
  HRESULT GetSource(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetDescription(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetHelpFile(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetHelpContext(DWORD*) override { return E_NOTIMPL; }
};

// Adds the engine's container and its notify point to the fixture, so tests can call the raw COM
// methods beside the CConnection wrapper that the inherited sink uses.
class EventsTest : public EngineTest {
 protected:
  // The base runs first because engine_ must exist before its container can be asked for.
  void SetUp() override {
    EngineTest::SetUp();
    container_ = engine_.As<IConnectionPointContainer>();
    ASSERT_TRUE(container_);
    ASSERT_EQ(container_->FindConnectionPoint(IID_ITSLEngineNotify, &point_), S_OK);
  }
  // Both references go before the base tears down, so that the test holds no extra reference to
  // the engine's objects by then.
  void TearDown() override {
    point_.Reset();
    container_.Reset();
    EngineTest::TearDown();
  }
  // One StateChanged(3, 13) / (13, 3) pair to every sink.
  void RaiseEvents() { ASSERT_EQ(engine_->Initialize(), S_OK); }

  // Lists the live connections in enumeration order as pairs of sink and cookie. The pointers are
  // returned without a reference, so they are good only while a connection or the test itself
  // holds the sink.
  std::vector<std::pair<IUnknown*, DWORD>> Connections() {
    ComPtr<IEnumConnections> connections;
    EXPECT_EQ(point_->EnumConnections(&connections), S_OK);
    std::vector<std::pair<IUnknown*, DWORD>> result;
    CONNECTDATA data{};
    // A null count is allowed because one element is asked for at a time; S_FALSE at the end stops
    // the loop.
    while (connections && connections->Next(1, &data, nullptr) == S_OK) {
      result.emplace_back(data.pUnk, data.dwCookie);
      data.pUnk->Release();  // the sinks stay alive through their own connections
    }
    return result;
  }

  ComPtr<IConnectionPointContainer> container_;
  ComPtr<IConnectionPoint> point_;
};

TEST_F(EventsTest, ContainerHasExactlyTheNotifyPoint) {
  ComPtr<IConnectionPoint> other;
  EXPECT_EQ(container_->FindConnectionPoint(IID_ITSLEngine, &other), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(other);
  EXPECT_EQ(container_->FindConnectionPoint(IID_ITSLEngineNotify, nullptr), E_POINTER);

  IID iid{};
  EXPECT_EQ(point_->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IID_ITSLEngineNotify);
  ComPtr<IConnectionPointContainer> owner;
  EXPECT_EQ(point_->GetConnectionPointContainer(&owner), S_OK);
  EXPECT_TRUE(tsl::com::IsSameObject(owner.Get(), engine_.Get()));

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(container_->EnumConnectionPoints(&points), S_OK);
  IConnectionPoint* fetched[2] = {};
  ULONG count = 0;
  // Two are asked for and one exists, so the call gives S_FALSE and a count of 1, which also
  // leaves the enumerator at its end for the Skip below.
  EXPECT_EQ(points->Next(2, fetched, &count), S_FALSE);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(fetched[0], point_.Get());
  // Next hands out a reference, and a raw array does not release it.
  fetched[0]->Release();
  EXPECT_EQ(points->Skip(1), S_FALSE);
  ComPtr<IEnumConnectionPoints> clone;
  // A clone starts at its source's position, so without this Reset it would start at the end and
  // its Next would find nothing.
  ASSERT_EQ(points->Reset(), S_OK);
  ASSERT_EQ(points->Clone(&clone), S_OK);
  EXPECT_EQ(clone->Next(1, fetched, nullptr), S_OK);
  fetched[0]->Release();
}

TEST_F(EventsTest, AdviseAndUnadviseRefuseWhatTheyCannotTake) {
  // A value other than zero, so that the later check for 0 shows a refused Advise cleared it.
  DWORD cookie = 7;
  EXPECT_EQ(point_->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(point_->Advise(static_cast<ITSLEngineNotify*>(sink_.Get()), nullptr), E_POINTER);
  auto notASink = tsl::com::MakeObject<CNotASink>();
  EXPECT_EQ(point_->Advise(notASink.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(point_->Unadvise(0), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point_->Unadvise(connection_->Cookie() + 1000), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point_->EnumConnections(nullptr), E_POINTER);
  ASSERT_EQ(connection_->Disconnect(), S_OK);
  EXPECT_EQ(point_->Unadvise(connection_->Cookie()), CONNECT_E_NOCONNECTION);  // gone already
}

// Sinks are called in slot order; a freed slot is taken by the next sink, a cookie is never
// handed out twice, and an enumeration is a snapshot.
TEST_F(EventsTest, DeliveryFollowsSlotsAndFreedSlotsAreReused) {
  std::vector<std::string> order;
  std::mutex orderLock;
  std::vector<ComPtr<CRecordingSink>> sinks;
  for (const char* name : {"b", "c", "d"}) {
    auto sink = tsl::com::MakeObject<CRecordingSink>();
    // The name is captured by value because the loop variable changes with each round. Only the
    // first event of the pair is noted, so one RaiseEvents adds one letter for each connected
    // sink.
    sink->SetHook([&order, &orderLock, name](const Event& event) {
      std::lock_guard lock(orderLock);
      if (event.text == "StateChanged(3,13)") order.push_back(name);
    });
    sinks.push_back(sink);
  }
  sink_->SetHook([&](const Event& event) {
    std::lock_guard lock(orderLock);
    if (event.text == "StateChanged(3,13)") order.push_back("a");
  });
  CConnection b(engine_.Get(), static_cast<ITSLEngineNotify*>(sinks[0].Get()));
  {
    // The inner scope ends c's connection through its destructor, which frees the third slot after
    // a, b and c have been heard.
    CConnection c(engine_.Get(), static_cast<ITSLEngineNotify*>(sinks[1].Get()));
    RaiseEvents();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Connections().size(), 3u);
  }
  // Now the first and third slots are free while b keeps the second, so the next sink shows which
  // free slot is taken first.
  ASSERT_EQ(connection_->Disconnect(), S_OK);
  const DWORD oldCookie = b.Cookie();
  CConnection d(engine_.Get(), static_cast<ITSLEngineNotify*>(sinks[2].Get()));  // into a's slot
  EXPECT_NE(d.Cookie(), 0u);
  EXPECT_NE(d.Cookie(), oldCookie);

  ComPtr<IEnumConnections> snapshot;
  ASSERT_EQ(point_->EnumConnections(&snapshot), S_OK);
  order.clear();
  RaiseEvents();
  // Slot order, not advising order: d came after b but sits in the first slot, so it is called
  // first.
  EXPECT_EQ(order, (std::vector<std::string>{"d", "b"}));
  const auto live = Connections();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_TRUE(tsl::com::IsSameObject(live[0].first, static_cast<ITSLEngineNotify*>(sinks[2].Get())));
  EXPECT_EQ(live[0].second, d.Cookie());
  EXPECT_EQ(live[1].second, b.Cookie());

  ASSERT_EQ(d.Disconnect(), S_OK);
  CONNECTDATA data[3] = {};
  ULONG fetched = 0;
  // Asks for three and gets the two connections of the time the snapshot was made, d and b,
  // although only b is still connected.
  EXPECT_EQ(snapshot->Next(3, data, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);  // taken before d left
  for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();
  // Without a count the caller could not tell how many arrived, so a null one is refused for more
  // than one element.
  EXPECT_EQ(snapshot->Next(2, data, nullptr), E_POINTER);
}

// A sink that unadvises itself inside StateChanged hears nothing more; the sinks after it
// still hear the event under way.
TEST_F(EventsTest, SinkMayUnadviseItselfWhileCalled) {
  auto quitter = tsl::com::MakeObject<CRecordingSink>();
  auto last = tsl::com::MakeObject<CRecordingSink>();
  auto quitterConnection = std::make_unique<CConnection>(engine_.Get(), static_cast<ITSLEngineNotify*>(quitter.Get()));
  CConnection lastConnection(engine_.Get(), static_cast<ITSLEngineNotify*>(last.Get()));
  // The hook runs once, since the quitter hears only the first event. It sits between the
  // fixture's sink and the last one, so its slot empties in the middle of a delivery.
  quitter->SetHook([&](const Event&) { EXPECT_EQ(quitterConnection->Disconnect(), S_OK); });
  RaiseEvents();
  const std::vector<std::string> both = {"StateChanged(3,13)", "StateChanged(13,3)"};
  EXPECT_EQ(quitter->Texts(), std::vector<std::string>{"StateChanged(3,13)"});
  EXPECT_EQ(last->Texts(), both);
  EXPECT_EQ(sink_->Texts(), both);
}

// A sink may advise another one while it is called; that one hears the next event, not this one.
TEST_F(EventsTest, SinkAdvisedDuringDeliveryHearsTheNextEvent) {
  auto late = tsl::com::MakeObject<CRecordingSink>();
  std::unique_ptr<CConnection> lateConnection;
  sink_->SetHook([&](const Event&) {
    // The hook runs for both events of the pair; without this check the second would advise the
    // late sink again.
    if (!lateConnection)
      lateConnection = std::make_unique<CConnection>(engine_.Get(), static_cast<ITSLEngineNotify*>(late.Get()));
  });
  RaiseEvents();
  EXPECT_EQ(late->Texts(), std::vector<std::string>{"StateChanged(13,3)"});
  // The hook refers to locals of this test, while the sink stays connected after they are gone.
  sink_->SetHook(nullptr);
}

TEST_F(EventsTest, WithoutSinksMethodsBehaveTheSame) {
  ASSERT_EQ(connection_->Disconnect(), S_OK);
  EXPECT_EQ(engine_->Initialize(), S_OK);
  // A refused argument shows in the return value, so a client without a sink still learns of it.
  EXPECT_EQ(engine_->QueryMemory(static_cast<TSLEngItem>(999)), E_INVALIDARG);
  TSLEngState state = TSL_ENG_STATE_UNKNOWN;
  EXPECT_EQ(engine_->get_State(&state), S_OK);
  EXPECT_EQ(state, TSL_ENG_STATE_IDLE);
  EXPECT_TRUE(sink_->Events().empty());
}

// An erase the phone cannot save: the item's change fails with the file error and its reason
// (the image's folder is replaced by a file after the attach, which stops root too), the task
// ends and the engine is idle again.
TEST_F(EngineTest, AnEraseThePhoneCannotSaveEndsWithTheItemsError) {
  const std::filesystem::path folder = std::filesystem::path(TempDir()) / "unsaved-erase";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "phone.json").string();
  std::filesystem::copy_file(imagePath_, path, std::filesystem::copy_options::overwrite_existing);
  // The image must be loaded and its notifications delivered before the folder is moved away
  // below.
  ASSERT_EQ(control_->SwitchImage(BSTR(Utf8ToUtf16(path))), S_OK);
  control_->WaitForNotifications();
  std::filesystem::rename(folder, folder.string() + ".away");
  std::ofstream(folder.string()) << "not a folder";

  ASSERT_EQ(engine_->Select(TSL_ENG_ITEM_WELCOME_TEXT, VARIANT_TRUE), S_OK);
  // Drops what came before, so that the events searched below belong to the erase.
  sink_->Clear();
  ASSERT_EQ(engine_->ErasePhone(), S_OK);
  ASSERT_TRUE(WaitForTaskEnd());
  ASSERT_TRUE(WaitUntilIdle());
  const std::vector<Event> events = sink_->Events();
  const auto failure = std::find_if(events.begin(), events.end(),
                                    [](const Event& e) { return e.text.rfind("ComError(", 0) == 0; });
  ASSERT_NE(failure, events.end());
  // Rebuilds the sink's text in signed decimal: ERROR_PATH_NOT_FOUND is 3, its HRESULT 0x80070003,
  // so the text starts with "ComError(-2147024893,".
  EXPECT_EQ(failure->text, "ComError(" + std::to_string(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) + "," +
                               std::to_string(TSL_ENG_ITEM_WELCOME_TEXT) + ")");
  EXPECT_EQ(failure->error.description, "phone image " + path + ": cannot save: Not a directory");

  // The file has to go first, because a directory cannot be renamed onto a file.
  std::filesystem::remove(folder);
  std::filesystem::rename(folder.string() + ".away", folder);
  control_->Remove();
}

}  // namespace
}  // namespace comtest

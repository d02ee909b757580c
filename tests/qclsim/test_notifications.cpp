// Attach, removal and switch notifications, delivered on the simulator's own thread; and the
// issue's walk through: registry, advise, start, attach, the engine-facing reads, a fault.
#include <cmath>

#include "SimFixture.h"

namespace qclsim_test {
namespace {

TEST_F(SimTest, DemoPhoneAttachesThroughTheRegistryAndAnswersTheEngineCalls) {
  // Created by class identifier through the registry the library registered itself in; the
  // client's way, by ProgID, names the same class.
  CLSID byProgId;
  ASSERT_EQ(CLSIDFromProgID(kQclSimTerminalManagerProgId, &byProgId), S_OK);
  EXPECT_EQ(byProgId, CLSID_QclTerminalManager);
  auto manager = Create<IQclTerminalManager>(CLSID_QclTerminalManager);
  ASSERT_TRUE(manager);

  const std::string image = WriteImage("shows.json", DemoImage());
  ASSERT_EQ(control_->SetImagePath(BSTR(Utf8ToUtf16(image))), S_OK);
  CAdvised advised(manager.Get());
  ASSERT_EQ(manager->StartNotifications(), S_OK);
  const auto received = advised.Sink().WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].attached);
  EXPECT_EQ(received[0].productCode, "RM-2040");
  EXPECT_NE(received[0].thread, std::this_thread::get_id());

  auto details = Create<IUnknown>(CLSID_QclIdentityService).As<IQclIdentityDetails>();
  BSTR imei;
  ASSERT_EQ(details->ReadImei(&imei), S_OK);
  EXPECT_EQ(Utf16ToUtf8(imei.str()), "356938035643809");

  ComPtr<IQclTerminal> terminal;
  ASSERT_EQ(manager->GetCurrentTerminal(&terminal), S_OK);
  BSTR id;
  ASSERT_EQ(terminal->GetIdentifier(&id), S_OK);
  EXPECT_EQ(Utf16ToUtf8(id.str()), "QD-RM2040-0042");
  LONG network = 0;
  ASSERT_EQ(terminal->GetNetworkType(&network), S_OK);
  EXPECT_EQ(network, QCL_NETWORK_GSM);

  auto phone = Create<IQclPhoneService>(CLSID_QclPhoneService);
  LONG media = 0, port = 0;
  ASSERT_EQ(phone->GetMediaType(&media, &port), S_OK);
  EXPECT_EQ(media, 5);

  // The clock runs on from the image's time.
  DATE now = 0;
  ASSERT_EQ(manager->GetDateTime(&now), S_OK);
  EXPECT_NEAR(now, MakeDate(2024, 5, 1, 12, 0, 0), 60.0 / 86400);
  const DATE set = MakeDate(2030, 7, 8, 9, 10, 11);
  ASSERT_EQ(manager->SetDateTime(set), S_OK);
  ASSERT_EQ(manager->GetDateTime(&now), S_OK);
  EXPECT_NEAR(now, set, 5.0 / 86400);
  EXPECT_EQ(manager->SetDateTime(1e9), E_INVALIDARG);

  // A configured fault makes one call fail with its HRESULT and adapter error.
  const HRESULT fault = MakeHResult(0x80040301);
  ASSERT_EQ(control_->SetFault(BSTR(u"Terminal.GetNetworkType"), 1, fault, 6145), S_OK);
  EXPECT_EQ(terminal->GetNetworkType(&network), fault);
  LONG error = 0;
  ASSERT_EQ(phone->GetAdapterError(&error), S_OK);
  EXPECT_NE(error, 6145);  // adapter errors belong to the object whose call failed
  EXPECT_EQ(terminal->GetNetworkType(&network), S_OK);

  EXPECT_EQ(manager->StopNotifications(), S_OK);
}

TEST_F(SimTest, RemovalSwitchAndLateStartersAreNotified) {
  CAdvised first(manager_.Get());
  ASSERT_EQ(manager_->StartNotifications(), S_OK);  // no image yet: nothing attaches
  AttachImage(WriteImage("first.json", DemoImage()));

  // A terminal manager that starts while a phone is attached hears of it alone.
  auto second = Create<IQclTerminalManager>(CLSID_QclTerminalManager);
  CAdvised late(second.Get());
  ASSERT_EQ(second->StartNotifications(), S_OK);
  control_->WaitForNotifications();
  ASSERT_EQ(late.Sink().Received().size(), 1u);
  EXPECT_EQ(late.Sink().Received()[0].productCode, "RM-2040");

  ASSERT_EQ(control_->SwitchImage(BSTR(Utf8ToUtf16(WriteImage("second.json", LegacyImage())))), S_OK);
  ASSERT_EQ(control_->Remove(), S_OK);
  control_->WaitForNotifications();
  EXPECT_EQ(second->StopNotifications(), S_OK);
  EXPECT_EQ(control_->Attach(), S_OK);  // after the stop: the second manager hears nothing more
  control_->WaitForNotifications();

  const auto events = first.Sink().Received();
  ASSERT_EQ(events.size(), 5u);
  const std::vector<std::pair<bool, std::string>> expected = {
      {true, "RM-2040"}, {false, ""}, {true, "NHX-8"}, {false, ""}, {true, "NHX-8"}};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].attached, expected[i].first) << i;
    EXPECT_EQ(events[i].productCode, expected[i].second) << i;
    EXPECT_NE(events[i].thread, std::this_thread::get_id());
  }
  EXPECT_EQ(late.Sink().Received().size(), 4u);
  EXPECT_EQ(manager_->StopNotifications(), S_OK);
}

// A sink that calls back into the phone, as the engine's does, while the test stops
// notifications: the stop waits for the delivery instead of deadlocking or racing it.
class CCallingSink final : public tsl::com::Object<IQclTerminalEvents> {
 public:
  HRESULT OnPhoneAttached(const BSTR&) override {
    entered = true;
    auto manager = Create<IQclTerminalManager>(CLSID_QclTerminalManager);
    ComPtr<IQclTerminal> terminal;
    manager->GetCurrentTerminal(&terminal);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LONG type = 0;
    if (terminal) terminal->GetNetworkType(&type);
    done = type == QCL_NETWORK_GSM;
    return S_OK;
  }
  HRESULT OnPhoneRemoved() override { return S_OK; }
  HRESULT OnSignalChanged(LONG, LONG) override { return S_OK; }
  HRESULT OnBatteryChanged(LONG, LONG) override { return S_OK; }
  std::atomic<bool> entered = false;
  std::atomic<bool> done = false;
};

TEST_F(SimTest, StopWaitsForADeliveryThatCallsThePhone) {
  auto container = manager_.As<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(IID_IQclTerminalEvents, &point), S_OK);
  auto sink = tsl::com::MakeObject<CCallingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(static_cast<IQclTerminalEvents*>(sink.Get()), &cookie), S_OK);
  control_->SetImagePath(BSTR(Utf8ToUtf16(WriteImage("calling.json", DemoImage()))));
  ASSERT_EQ(manager_->StartNotifications(), S_OK);
  for (int i = 0; i < 5000 && !sink->entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(sink->entered);
  ASSERT_EQ(manager_->StopNotifications(), S_OK);
  EXPECT_TRUE(sink->done);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
}

TEST_F(SimTest, TheConnectionPointEnumeratesItsSinksAndIsTheContainersOnlyPoint) {
  auto container = manager_.As<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> other;
  EXPECT_EQ(container->FindConnectionPoint(IID_IQclTerminalManager, &other), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(other);
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
  IConnectionPoint* found[2] = {};
  ULONG count = 0;
  EXPECT_EQ(points->Next(2, found, &count), S_FALSE);
  ASSERT_EQ(count, 1u);
  ComPtr<IConnectionPoint> point(found[0]);
  found[0]->Release();
  IID iid{};
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IID_IQclTerminalEvents);

  DWORD refused = 7;
  EXPECT_EQ(point->Advise(control_.Get(), &refused), CONNECT_E_CANNOTCONNECT);  // no event sink
  EXPECT_EQ(refused, 0u);
  CAdvised advised(manager_.Get());
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(&connections), S_OK);
  CONNECTDATA data{};
  ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
  EXPECT_TRUE(tsl::com::IsSameObject(data.pUnk, static_cast<IQclTerminalEvents*>(&advised.Sink())));
  data.pUnk->Release();
  EXPECT_EQ(connections->Next(1, &data, nullptr), S_FALSE);
}

}  // namespace
}  // namespace qclsim_test

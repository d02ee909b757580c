// Faults and delays on demand, and the refusals that come from the phone itself (no phone,
// the other generation's interface, an unknown memory).
#include <chrono>

#include "SimFixture.h"

namespace qclsim_test {
namespace {

constexpr HRESULT kFault = MakeHResult(0x80040301);

class Faults : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    AttachImage(WriteImage("faults.json", DemoImage()));
    identity_ = Create<IQclIdentityService>(CLSID_QclIdentityService);
    details_ = identity_.As<IQclIdentityDetails>();
    ASSERT_TRUE(details_);
  }
  HRESULT ReadImei() {
    BSTR imei;
    return details_->ReadImei(&imei);
  }
  LONG AdapterError() {
    LONG error = -1;
    EXPECT_EQ(details_->GetAdapterError(&error), S_OK);
    return error;
  }
  HRESULT NetworkType() {
    ComPtr<IQclTerminal> terminal;
    if (const HRESULT hr = manager_->GetCurrentTerminal(&terminal); FAILED(hr)) return hr;
    LONG type = 0;
    return terminal->GetNetworkType(&type);
  }

  ComPtr<IQclIdentityService> identity_;
  ComPtr<IQclIdentityDetails> details_;
};

TEST_F(Faults, FireTheConfiguredNumberOfTimesThenClear) {
  LONG callsBefore = 0;
  ASSERT_EQ(control_->GetCallCount(BSTR(u"IdentityDetails.ReadImei"), &callsBefore), S_OK);
  ASSERT_EQ(control_->SetFault(BSTR(u"IdentityDetails.ReadImei"), 2, kFault, 6145), S_OK);
  EXPECT_EQ(ReadImei(), kFault);
  EXPECT_EQ(AdapterError(), 6145);
  EXPECT_EQ(ReadImei(), kFault);
  EXPECT_EQ(ReadImei(), S_OK);
  BSTR code;
  EXPECT_EQ(identity_->ReadProductCode(&code), S_OK);  // other operations were never touched

  ASSERT_EQ(control_->SetFault(BSTR(u"IdentityDetails.ReadImei"), QCLSIM_ALWAYS, kFault, 7), S_OK);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadImei(), kFault);
  ASSERT_EQ(control_->SetFault(BSTR(u"IdentityDetails.ReadImei"), 0, S_OK, 0), S_OK);
  EXPECT_EQ(ReadImei(), S_OK);

  LONG calls = 0;
  ASSERT_EQ(control_->GetCallCount(BSTR(u"IdentityDetails.ReadImei"), &calls), S_OK);
  EXPECT_EQ(calls - callsBefore, 9);  // faulted calls count too
}

TEST_F(Faults, MostSpecificNameDecides) {
  ComPtr<IQclTerminal> terminal;
  ASSERT_EQ(manager_->GetCurrentTerminal(&terminal), S_OK);
  auto identifier = [&] {
    BSTR id;
    return terminal->GetIdentifier(&id);
  };
  auto networkType = [&] {
    LONG type;
    return terminal->GetNetworkType(&type);
  };
  control_->SetFault(BSTR(u"*"), QCLSIM_ALWAYS, E_ABORT, 1);
  control_->SetFault(BSTR(u"Terminal.*"), QCLSIM_ALWAYS, E_ACCESSDENIED, 2);
  control_->SetFault(BSTR(u"Terminal.GetNetworkType"), QCLSIM_ALWAYS, E_HANDLE, 3);
  EXPECT_EQ(ReadImei(), E_ABORT);
  EXPECT_EQ(identifier(), E_ACCESSDENIED);
  EXPECT_EQ(networkType(), E_HANDLE);
  control_->SetFault(BSTR(u"Terminal.GetNetworkType"), 0, S_OK, 0);
  EXPECT_EQ(networkType(), E_ACCESSDENIED);
  control_->SetFault(BSTR(u"Terminal.*"), 0, S_OK, 0);
  EXPECT_EQ(networkType(), E_ABORT);
  control_->SetFault(BSTR(u"*"), 0, S_OK, 0);
  EXPECT_EQ(networkType(), S_OK);
  EXPECT_EQ(ReadImei(), S_OK);
}

TEST_F(Faults, RefusesABadRequest) {
  EXPECT_EQ(control_->SetFault(BSTR(u"IdentityDetails.ReadImei"), 1, S_OK, 0), E_INVALIDARG);
  EXPECT_EQ(control_->SetFault(BSTR(u""), 1, E_FAIL, 0), E_INVALIDARG);
  EXPECT_EQ(control_->SetFault(BSTR(u"X.Y"), -2, E_FAIL, 0), E_INVALIDARG);
  EXPECT_EQ(control_->SetDelay(BSTR(u"X.Y"), -1), E_INVALIDARG);
}

TEST_F(Faults, ComeFromTheImageAndClearOnRequest) {
  control_->Remove();
  nlohmann::ordered_json image = DemoImage();
  image["faults"] = {{{"operation", "IdentityDetails.ReadImei"}, {"hresult", "0x80040301"}, {"adapterError", 6145},
                      {"times", 1}},
                     {{"operation", "Terminal.*"}, {"adapterError", 9}}};
  AttachImage(WriteImage("image-faults.json", image));
  EXPECT_EQ(ReadImei(), kFault);
  EXPECT_EQ(AdapterError(), 6145);
  EXPECT_EQ(ReadImei(), S_OK);
  EXPECT_EQ(NetworkType(), E_FAIL);  // no hresult given: E_FAIL, and "always"
  EXPECT_EQ(NetworkType(), E_FAIL);
  control_->ClearFaults();
  EXPECT_EQ(NetworkType(), S_OK);
}

TEST_F(Faults, DelaySlowsEveryCallOfTheOperation) {
  control_->SetDelay(BSTR(u"IdentityDetails.ReadImei"), 60);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadImei(), S_OK);
  EXPECT_EQ(ReadImei(), S_OK);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
  control_->SetDelay(BSTR(u"IdentityDetails.ReadImei"), 0);
  const auto again = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadImei(), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(60));
}

// Each generation answers only its own interfaces; the others fail with "not supported".
struct GenerationCall {
  const char* name;
  HRESULT (*call)(IQclTerminalManager*);
  bool current;  // answers on a current model
  bool legacy;   // answers on a legacy model
};

template <class T>
ComPtr<T> Service(REFCLSID clsid) {
  return Create<IUnknown>(clsid).As<T>();
}

const GenerationCall kGenerationCalls[] = {
    {"Terminal.GetIdentifier",
     [](IQclTerminalManager* m) {
       ComPtr<IQclTerminal> t;
       m->GetCurrentTerminal(&t);
       BSTR id;
       return t->GetIdentifier(&id);
     },
     true, false},
    {"Terminal.GetNetworkType",
     [](IQclTerminalManager* m) {
       ComPtr<IQclTerminal> t;
       m->GetCurrentTerminal(&t);
       LONG type;
       return t->GetNetworkType(&type);
     },
     true, true},
    {"TerminalManager.GetDateTime", [](IQclTerminalManager* m) { DATE d; return m->GetDateTime(&d); }, true, false},
    {"IdentityDetails.ReadPhoneId",
     [](IQclTerminalManager*) {
       BSTR id;
       return Service<IQclIdentityDetails>(CLSID_QclIdentityService)->ReadPhoneId(&id);
     },
     false, true},
    {"PhoneService.GetMediaType",
     [](IQclTerminalManager*) {
       LONG type, port;
       return Service<IQclPhoneService>(CLSID_QclPhoneService)->GetMediaType(&type, &port);
     },
     true, true},
    {"LegacyPhone.GetDateTime",
     [](IQclTerminalManager*) {
       DATE d;
       return Service<IQclLegacyPhone>(CLSID_QclPhoneService)->GetDateTime(&d);
     },
     false, true},
    {"PhonebookService.GetMemoryStatus",
     [](IQclTerminalManager*) {
       LONG a, b, c;
       return Service<IQclPhonebookService>(CLSID_QclPhonebookService)
           ->GetMemoryStatus(QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, &a, &b, &c);
     },
     true, false},
    {"LegacyPhonebook.GetMemoryStatus",
     [](IQclTerminalManager*) {
       LONG a, b, c;
       return Service<IQclLegacyPhonebook>(CLSID_QclPhonebookService)->GetMemoryStatus(QCL_PB_LEGACY_SIM, &a, &b, &c);
     },
     false, true},
};

TEST_F(SimTest, EachGenerationAnswersOnlyItsOwnInterfaces) {
  for (const bool legacy : {false, true}) {
    AttachImage(WriteImage("generation.json", legacy ? LegacyImage() : DemoImage()));
    for (const GenerationCall& c : kGenerationCalls) {
      const bool answers = legacy ? c.legacy : c.current;
      EXPECT_EQ(c.call(manager_.Get()), answers ? S_OK : E_FAIL) << c.name << (legacy ? " on legacy" : " on current");
    }
    control_->Remove();
  }
  // Without a phone every phone operation fails with the "no phone" adapter error.
  auto details = Service<IQclIdentityDetails>(CLSID_QclIdentityService);
  BSTR imei;
  EXPECT_EQ(details->ReadImei(&imei), E_FAIL);
  LONG error = 0;
  details->GetAdapterError(&error);
  EXPECT_EQ(error, QCLSIM_ERROR_NO_PHONE);
}

TEST_F(SimTest, PhonebookReportsTheImageCapacitiesAndRefusesUnknownMemories) {
  AttachImage(WriteImage("capacity.json", DemoImage()));
  auto book = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
  LONG capacity = 0, used = -1, free = 0;
  ASSERT_EQ(book->GetMemoryStatus(QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity, 250);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(free, 250);
  ASSERT_EQ(book->GetMemoryStatus(QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity, 1000);
  EXPECT_EQ(book->GetMemoryStatus(QCL_PB_SIM_MEMORY, QCL_PB_PHONE_STORAGE, &capacity, &used, &free), E_INVALIDARG);
  LONG error = 0;
  book->GetAdapterError(&error);
  EXPECT_EQ(error, QCLSIM_ERROR_BAD_ARGUMENT);
  control_->Remove();

  AttachImage(WriteImage("capacity.json", LegacyImage()));
  auto legacy = book.As<IQclLegacyPhonebook>();
  ASSERT_EQ(legacy->GetMemoryStatus(QCL_PB_LEGACY_SIM, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity, 120);
  ASSERT_EQ(legacy->GetMemoryStatus(QCL_PB_LEGACY_PHONE, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity, 100);
}

}  // namespace
}  // namespace qclsim_test

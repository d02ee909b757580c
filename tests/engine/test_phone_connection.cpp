// Attach and removal, the phone facts, the clock and the SIM capacity on the simulated phone,
// for a current and a legacy model.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "SimPhone.h"
#include "taskapi/HRException.h"
#include "taskapi/ProductCodes.h"
#include "platform/registry.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEngineTypes.h"
#include "items/Pits.h"

namespace {

using enginetest::SimPhoneTest;

// What one simulated model is expected to report. The values mirror the contents of the image
// file, so a change in the image has to be carried over here.
struct Model {
  const char* image;
  const char* productCode;
  const char* phoneId;
  int mediaType;
  LONG simCapacity;
  const char* clockOperation;  // where the model keeps its clock
  // True only for the legacy row, and therefore also used to choose the fault in the SIM capacity
  // test.
  bool clockFailureIsAdapterError;
};

const Model kModels[] = {
    {"demo.json", "RM-2040", "QD-RM2040-0042", 5, 250, "TerminalManager.GetDateTime", false},
    {"legacy.json", "NHX-8", "NHX8-00117", 2, 120, "LegacyPhone.GetDateTime", true},
};

class ModelTest : public SimPhoneTest, public ::testing::WithParamInterface<Model> {};

TEST_P(ModelTest, AttachReadsThePhoneFacts) {
  Attach(CopyImage(GetParam().image));
  // Attach brings one notification. Take hands over the events so far and starts a new list, so
  // later checks see only what follows.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(0)"}));
  CString id, type;
  int media = -1;
  engine->GetPhoneInfo(id, type, &media);
  EXPECT_EQ(id, GetParam().phoneId);
  EXPECT_EQ(type, GetParam().productCode);
  EXPECT_EQ(media, GetParam().mediaType);
}

TEST_P(ModelTest, ThePhoneClockCanBeSetAndRead) {
  Attach(CopyImage(GetParam().image));
  // A DATE counts days, so the fraction .5 is noon. The tolerance below, 1.0 / 24 / 60, is one
  // minute.
  const DATE noon = 45000.5;
  engine->SetPhoneDateTime(noon);
  DATE read = 0;
  engine->GetPhoneDateTime(&read);
  EXPECT_NEAR(read, noon, 1.0 / 24 / 60);  // the phone's clock runs on
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(0)"}));
}

TEST_P(ModelTest, AClockThePhoneRefusesReadsAsZeroWithOneEvent) {
  Attach(CopyImage(GetParam().image));
  events.Take();
  // Set after the attach and for the operation this model uses; a fault on the other model's clock
  // would have no effect here.
  SetFault(GetParam().clockOperation, E_FAIL, 6001);
  // Starts away from zero, so that the 0.0 checked below must have been written by the call.
  DATE read = 1.0;
  engine->GetPhoneDateTime(&read);
  EXPECT_EQ(read, 0.0);
  // The legacy clock passes on the adapter's own code 6001, the current one only the HRESULT. The
  // -1 stands where an item number would be, since the clock belongs to none.
  const std::string expected = GetParam().clockFailureIsAdapterError
                                   ? "AdapterError(6001,-1)"
                                   : "ComError(" + std::to_string(E_FAIL) + ",-1)";
  EXPECT_EQ(events.Take(), (std::vector<std::string>{expected}));
}

TEST_P(ModelTest, SimContactsFitUpToTheSimCapacity) {
  Attach(CopyImage(GetParam().image));
  engine->ReplaceMemory();
  // Fills the SIM exactly: with a capacity of 250, 250 contacts still fit and the 251st does not.
  for (LONG i = 0; i < GetParam().simCapacity; ++i) engine->MarkInMemory(PIT_CONTACT_SIM);
  EXPECT_TRUE(engine->IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM));
  engine->MarkInMemory(PIT_CONTACT_SIM);
  EXPECT_FALSE(engine->IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM));
  // Too many contacts is a plain false, not an error, so no event follows the attach.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(0)"}));
}

TEST_P(ModelTest, ASimThePhoneCannotMeasureIsReportedForTheSimItem) {
  Attach(CopyImage(GetParam().image));
  events.Take();
  // Each model measures its SIM through its own phonebook operation.
  SetFault(GetParam().clockFailureIsAdapterError ? "LegacyPhonebook.GetMemoryStatus" : "PhonebookService.GetMemoryStatus",
           E_FAIL, 6152);
  engine->ReplaceMemory();
  engine->MarkInMemory(PIT_CONTACT_SIM);
  EXPECT_FALSE(engine->IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM));
  // Unlike the clock failure, this one carries an item: 150, the SIM contacts.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"AdapterError(6152,150)"}));
}

// While it lives, the registration of a class names a module that is not there.
class MissingModule {
 public:
  explicit MissingModule(REFCLSID clsid) {
    const std::string subKey = "CLSID\\" + tsl::com::GuidToString(clsid) + "\\InprocServer32";
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ | KEY_WRITE, &key_), ERROR_SUCCESS);
    char path[4096] = {};
    // One byte less than the buffer, so the zero-filled array keeps a terminator even if the
    // stored value has none.
    DWORD size = sizeof path - 1, type = 0;
    EXPECT_EQ(RegQueryValueExA(key_, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size), ERROR_SUCCESS);
    // The real path must be saved before Set overwrites it, because the destructor puts it back.
    registered_ = path;
    Set("/nonexistent/libqclsim-gone.so");
  }
  ~MissingModule() {
    // Without this, later tests in the same process could not create the class.
    Set(registered_);
    RegCloseKey(key_);
  }

 private:
  void Set(const std::string& path) {
    EXPECT_EQ(RegSetValueExA(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
  std::string registered_;
};

TEST_P(ModelTest, APhonebookServiceThatCannotBeCreatedIsReportedForTheSimItem) {
  Attach(CopyImage(GetParam().image));
  events.Take();
  engine->ReplaceMemory();
  engine->MarkInMemory(PIT_CONTACT_SIM);
  // Made after the attach, so that only the phonebook service asked for below meets the missing
  // module. It lives to the end of the test and then restores the registration.
  const MissingModule missing(CLSID_QclPhonebookService);
  EXPECT_FALSE(engine->IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM));
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"ComError(" + std::to_string(CO_E_DLLNOTFOUND) + ",150)"}));
}

INSTANTIATE_TEST_SUITE_P(Models, ModelTest, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.image).substr(0, 4); });

// The simulated phone decides from its product code which interfaces it answers, the engine
// which ones it calls: one refuses what the other asks unless both read the same table.
TEST_F(SimPhoneTest, PhoneAndEngineAgreeOnEveryLegacyProductCode) {
  for (const ProductCodeEntry& model : kProductCodes) {
    SCOPED_TRACE(model.productCode);
    const std::string code = model.productCode;
    // The identifier contains the product code, so an answer left over from the previous round
    // would not match.
    Attach(WriteImage(R"({"version": 1, "identity": {"productCode": ")" + code +
                      R"(", "imei": "356938035643809", "phoneId": "ID-)" + code +
                      R"("}, "connection": {"networkType": 1, "mediaType": 5}})"));
    CString id, type;
    int media = -1;
    engine->GetPhoneInfo(id, type, &media);
    EXPECT_EQ(id, ("ID-" + code).c_str());  // read through the legacy or the current interface
    engine->ReplaceMemory();
    engine->MarkInMemory(PIT_CONTACT_SIM);
    // The result is ignored. What counts is that the call raises no error event, as it would if
    // the phone refused the interface.
    engine->IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM);  // asks the legacy or the current phonebook
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(0)"}));
    Remove();
    events.Take();
  }
  // Makes sure that the loop's two kinds of model are both known to the table's lookup.
  EXPECT_TRUE(IsLegacyProductCode("NHX-8"));
  EXPECT_FALSE(IsLegacyProductCode("RM-2040"));
}

TEST_F(SimPhoneTest, FailedPhoneFactsAreEventsAndDefaults) {
  // The faults must be in place before Attach, because the facts are read during it.
  SetFault("Terminal.GetIdentifier", E_ACCESSDENIED, 0);
  SetFault("PhoneService.GetMediaType", E_FAIL, 6010);
  Attach(CopyImage("demo.json"));
  // The failures come first, in the order the facts are read, and the attach is still announced
  // after them.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"ComError(" + std::to_string(E_ACCESSDENIED) + ",-1)",
                                                     "AdapterError(6010,-1)", "DeviceNotify(0)"}));
  // The starting values differ from the defaults, so the empty identifier and the 0 must come from
  // the engine.
  CString id = "x", type;
  int media = -1;
  engine->GetPhoneInfo(id, type, &media);
  EXPECT_EQ(id, "");
  EXPECT_EQ(type, "RM-2040");  // the product code alone keeps the phone attached
  EXPECT_EQ(media, 0);
  EXPECT_EQ(OnWorker([&] { engine->ReadPhone(); }), S_OK);
}

// The support of one item in a model's registry key.
void SetSupport(const char* productCode, int item, bool supported) {
  const std::string reg = (enginetest::SimDir() / "support.reg").string();
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // imported.
  std::ofstream(reg) << "Windows Registry Editor Version 5.00\n\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Quenda\\Quenda Zorvane\\Engine\\Support\\"
                     << productCode << "]\n\"" << item << "\"=dword:0000000" << supported << "\n";
  std::string message;
  ASSERT_EQ(tsl::registry::ImportRegFile(reg, &message), static_cast<LONG>(ERROR_SUCCESS)) << message;
}

TEST_F(SimPhoneTest, AnAttachWithTheSameCodeRereadsTheFactsButNotTheSupport) {
  // A model of this test's own, so that changing its registry key disturbs no other test.
  const std::string image = WriteImage(R"({"version": 1,
      "identity": {"productCode": "RM-2050", "imei": "356938035643809", "phoneId": "ID-2050"},
      "connection": {"networkType": 1, "mediaType": 5}})");
  SetSupport("RM-2050", 100, true);
  Attach(image);
  const LONG identifierReads = CallCount("Terminal.GetIdentifier");
  // Changed behind the engine's back, so that a reload of the support would show in the next
  // query.
  SetSupport("RM-2050", 100, false);

  // S_FALSE says the phone was already attached, yet the notification is sent again and the engine
  // reads the facts anew.
  ASSERT_EQ(control->Attach(), S_FALSE);  // announced again
  control->WaitForNotifications();
  EXPECT_EQ(CallCount("Terminal.GetIdentifier"), identifierReads + 1);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(0)", "DeviceNotify(0)"}));
  engine->QuerySupport(100);
  // Still answers for item 100 itself, from the support loaded at the first attach.
  EXPECT_EQ(events.Take().front(), "QuerySupportResp(100,100,0)");

  // After a removal even the same code reloads: the engine forgot it.
  Remove();
  Attach(image);
  events.Take();
  engine->QuerySupport(100);
  // With 100 now unsupported, the first answer is for 105 below it, so the registry was read
  // again.
  EXPECT_EQ(events.Take().front(), "QuerySupportResp(100,105,100)");
}

TEST_F(SimPhoneTest, AnotherProductCodeReloadsTheSupport) {
  Attach(CopyImage("demo.json"));
  engine->QuerySupport(255);  // the demo model has it, the legacy model not
  EXPECT_EQ(events.Take().size(), 2u);
  ASSERT_EQ(control->SwitchImage(BSTR(Utf8ToUtf16(CopyImage("legacy.json")))), S_OK);
  control->WaitForNotifications();
  // A switch of images reaches the engine as a removal followed by an attach.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(1)", "DeviceNotify(0)"}));
  engine->QuerySupport(255);
  EXPECT_EQ(events.Take(), std::vector<std::string>{});
  CString id, type;
  int media = 0;
  engine->GetPhoneInfo(id, type, &media);
  EXPECT_EQ(type, "NHX-8");
}

TEST_F(SimPhoneTest, AnAttachWithoutCodeOrIdentifierLeavesThePhoneDetached) {
  Attach(WriteImage(R"({"version": 1, "identity": {"productCode": "", "imei": "", "phoneId": ""},
                        "connection": {"networkType": 1, "mediaType": 5}})"));
  // The attach is announced even so; only the task below finds that the engine counts no phone as
  // attached. An identifier that fails while the product code is known does not have this effect.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(0)"}));
  EXPECT_EQ(OnWorker([&] { engine->ReadPhone(); }), TSL_E_PHONE_NOT_ATTACHED);
}

TEST_F(SimPhoneTest, RemovalForgetsThePhone) {
  Attach(CopyImage("demo.json"));
  Remove();
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DeviceNotify(0)", "DeviceNotify(1)"}));
  // Filled beforehand, so that the empty results show the engine overwriting them.
  CString id = "x", type = "y";
  int media = -1;
  engine->GetPhoneInfo(id, type, &media);
  EXPECT_EQ(id, "");
  EXPECT_EQ(type, "");
  EXPECT_EQ(media, 0);
}

// Attach and removal notifications arrive on the simulator's thread while a client asks for
// the facts and the support and a worker runs tasks; every answer is whole.
TEST_F(SimPhoneTest, NotificationsDuringTasksAndQueries) {
  const std::string demo = CopyImage("demo.json"), legacy = CopyImage("legacy.json");
  Attach(demo);
  std::atomic<bool> done = false;
  std::thread switcher([&] {
    for (int i = 0; i < 30; ++i) {
      // The demo phone is attached at the start, so i = 0 switches to the legacy image and each
      // round really changes the phone.
      control->SwitchImage(BSTR(Utf8ToUtf16(i % 2 ? demo : legacy)));
      control->WaitForNotifications();
    }
    done = true;
  });
  int rounds = 0;
  // At least three rounds run, even if the switcher has finished before the loop gets going.
  for (; !done || rounds < 3; ++rounds) {
    const HRESULT hr = OnWorker([&] { engine->ReadPhone(); });
    // A task may fall between a removal and the next attach, so both results are right. EXPECT is
    // needed here: leaving the test early would destroy the thread unjoined and end the process.
    EXPECT_TRUE(hr == S_OK || hr == TSL_E_PHONE_NOT_ATTACHED) << std::hex << hr;
    engine->QuerySupport(0);
    CString id, type;
    int media = 0;
    engine->GetPhoneInfo(id, type, &media);
    // Between two phones the type is empty; otherwise it must be one of the two codes in full.
    EXPECT_TRUE(type == "" || type == "RM-2040" || type == "NHX-8") << type.str();
  }
  switcher.join();
}

}  // namespace

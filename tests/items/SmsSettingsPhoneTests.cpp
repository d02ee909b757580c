// The SMS settings on the simulated phone: the general flags and the GSM and TDMA parameter
// sets of current models, the reply flags and sets of first-generation models, driven by the
// engine's read, write and erase tasks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PhoneItemTest.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using Json = nlohmann::ordered_json;
using itemtest::Fields;

constexpr HRESULT kFault = static_cast<HRESULT>(0x80040E42);

std::string ComError() { return "ComError(" + std::to_string(static_cast<long>(kFault)) + ",430)"; }

Json DemoWith(int networkType, const Json& sms) {
  std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/demo.json");
  Json image = Json::parse(in);
  image["connection"]["networkType"] = networkType;
  image["smsSettings"] = sms;
  return image;
}

Json GsmSet(const std::string& name, const std::string& center) {
  return {{"name", name}, {"destinationAddress", ""}, {"serviceCenter", center},
          {"protocolId", 0},  {"dataCoding", 0},         {"validityPeriod", 167}};
}

class SmsSettingsTest : public itemtest::PhoneItemTest {
 protected:
  void AttachCopy(const std::string& name) { AttachPath(CopyImage(name)); }
  void AttachJson(const Json& image) { AttachPath(WriteImage(image.dump())); }
  void AttachPath(const std::string& path) {
    image = path;
    Attach(path);
    events.Take();
    Select({TSL_ENG_ITEM_SMS_SETTINGS});
  }
  // The phone's SMS settings as the simulated phone saved them.
  Json PhoneSms() {
    control->Flush();
    std::ifstream in(image);
    return Json::parse(in)["smsSettings"];
  }
  CObjectPhoneItem& Sms() {
    const auto& group = itemtest::Object(engine->GetMemory()->FindChild(PIT_EASEOFUSE));
    return const_cast<CObjectPhoneItem&>(itemtest::Object(group.FindChild(PIT_SMSSETTINGS)));
  }
  // The memory's SMS settings, one line per flag ("731=true") and per set ("740: 741=Text ...").
  std::vector<std::string> Memory() {
    std::vector<std::string> lines;
    const CObjectPhoneItem& sms = Sms();
    for (std::size_t i = 0; i < sms.GetChildCount(); ++i) {
      const CPhoneItem& child = *sms.GetChild(i);
      if (!child.GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CObjectPhoneItem))) {
        lines.push_back(std::to_string(child.GetPit()) + "=" + itemtest::Text(child));
        continue;
      }
      std::string line = std::to_string(child.GetPit()) + ":";
      for (const auto& [pit, text] : itemtest::FieldsOf(itemtest::Object(&child)))
        line += " " + std::to_string(pit) + "=" + text;
      lines.push_back(line);
    }
    return lines;
  }
  enum Task { kRead, kWrite, kErase };
  // Each task starts with no events recorded.
  HRESULT Run(Task task) {
    events.Take();
    return task == kRead ? Read() : task == kWrite ? Write() : Erase();
  }
  void Fail(const char* operation, LONG adapterError = 0) { SetFault(operation, kFault, adapterError, 1); }
  // The calls of an operation that `task` makes.
  LONG CallsDuring(const char* operation, Task task) {
    const LONG before = CallCount(operation);
    EXPECT_EQ(Run(task), S_OK);
    return CallCount(operation) - before;
  }

  std::string image;
};

const std::vector<std::string> kDualMemory = {
    "731=true", "732=false", "733=true", "734=false",
    "740: 741=Text 742= 743=+358405202000 744=0 745=0 746=167",
    "740: 741=Paging 742= 743=+358405202000 744=38 745=0 746=173",
    "750: 755=Private 754=1 751=1 753=0 752=0",
    "750: 755=Emergency 754=1 751=0 753=1 752=3",
};

// One count serves both kinds: a dual phone counts it for each, reads the flags once (in the GSM
// part), and its erase clears the GSM sets' service centres and leaves the TDMA sets alone.
TEST_F(SmsSettingsTest, ADualPhoneReadsTheFlagsOnceAndBothKindsOfSets) {
  AttachCopy("dual.json");
  const LONG generalReads = CallCount("SmsSettings.GetGeneralSettings");
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(ProgressTotal(), 4);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(CallCount("SmsSettings.GetGeneralSettings") - generalReads, 1);
  EXPECT_EQ(Memory(), kDualMemory);

  const Json before = PhoneSms();
  ASSERT_EQ(Run(kErase), S_OK);
  EXPECT_EQ(ProgressTotal(), 4);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  Json erased = before;
  for (Json& set : erased["gsmSets"]) set["serviceCenter"] = "";
  EXPECT_EQ(PhoneSms(), erased);
  EXPECT_EQ(Memory(), kDualMemory);  // an erase leaves the memory as it is
}

// Phone to file to phone on every kind of phone: the phone ends as it was, with its own flags, and
// a read gives the same memory again. The legacy phone is only read; its file goes onto the demo
// phone, whose cell info and GPRS flags (which the legacy phone has not) stay as they were.
TEST_F(SmsSettingsTest, EveryKindOfPhoneGoesToAFileAndBackUnchanged) {
  const std::string file = (enginetest::SimDir() / "ease-of-use.csv").string();
  for (const char* name : {"demo.json", "tdma.json", "dual.json", "legacy.json"}) {
    SCOPED_TRACE(name);
    const bool legacy = std::string(name) == "legacy.json";
    AttachCopy(name);
    const Json original = PhoneSms();
    ASSERT_EQ(Run(kRead), S_OK);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    const std::vector<std::string> read = Memory();
    engine->WriteFile(TSL_ENG_ITEM_EASE_OF_USE, BSTR(Utf8ToUtf16(file)));
    ASSERT_EQ(Run(kErase), S_OK);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_NE(PhoneSms() == original, PhoneSms().contains("gsmSets")) << "an erase clears the GSM service centres";

    if (legacy) {
      Remove();
      AttachCopy("demo.json");
    }
    const Json target = PhoneSms();
    engine->Initialize();
    Select({TSL_ENG_ITEM_SMS_SETTINGS});
    engine->ReadFile(TSL_ENG_ITEM_EASE_OF_USE, BSTR(Utf8ToUtf16(file)));
    EXPECT_EQ(Memory(), read);
    ASSERT_EQ(Run(kWrite), S_OK);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    if (!legacy) {
      EXPECT_EQ(PhoneSms(), original);
      ASSERT_EQ(Run(kRead), S_OK);
      EXPECT_EQ(Memory(), read);
    } else {
      Json expected = target;
      expected["replyPath"] = false;
      expected["confirmationRequest"] = true;
      for (std::size_t i = 0; i < 2; ++i) {
        const Json& set = original["legacy"]["sets"][i];
        for (const char* key : {"name", "serviceCenter", "protocolId", "dataCoding", "validityPeriod"})
          expected["gsmSets"][i][key] = set[key];
      }
      EXPECT_EQ(PhoneSms(), expected);
    }
    Remove();
  }
}

// Memory sets beyond the phone's count are not written, and the phone's beyond the memory's stay.
TEST_F(SmsSettingsTest, FourSetsInMemoryOntoAPhoneWithTwoWriteOnlyTheFirstTwo) {
  AttachJson(DemoWith(1, {{"gsmSets", Json::array({GsmSet("A", "+1"), GsmSet("B", "+2")})}}));
  NewMemory();
  for (const char* name : {"W", "X", "Y", "Z"}) {
    AddRecord(Sms(), PIT_SMSGSMSETTINGS, {{PIT_SMSGSM_NAME, name}, {PIT_SMSGSM_VALIDITYPERIOD, "11"}});
  }
  EXPECT_EQ(CallsDuring("SmsSettings.PutParameterSet", kWrite), 2);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  Json first = GsmSet("W", "+1"), second = GsmSet("X", "+2");
  first["validityPeriod"] = second["validityPeriod"] = 11;
  EXPECT_EQ(PhoneSms()["gsmSets"], Json::array({first, second}));
  EXPECT_FALSE(PhoneSms().contains("cellInfo")) << "no flag in memory: none is sent";
}

TEST_F(SmsSettingsTest, ALegacyEraseAsksTheLegacyPhoneNothingAndRaisesNoEvent) {
  AttachCopy("legacy.json");
  const Json before = PhoneSms();
  for (const char* operation : {"LegacySmsSetCount.GetSetCount", "LegacyMessageService.GetReplySettings"}) {
    EXPECT_EQ(CallsDuring(operation, kErase), 0) << operation;
    EXPECT_EQ(ProgressTotal(), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
  }
  EXPECT_EQ(PhoneSms(), before);
}

// The count is a byte: the largest one still ends every walk.
TEST_F(SmsSettingsTest, ACountOf255EndsEveryWalk) {
  AttachJson(DemoWith(5, {{"setCount", 255}}));
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(ProgressTotal(), 510);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(Memory().size(), 4u + 255u + 255u);
  EXPECT_EQ(CallsDuring("SmsSettings.PutParameterSet", kWrite), 510);
  ASSERT_EQ(Run(kErase), S_OK);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// A flag the phone did not give is not made up: nothing of the general settings goes into
// memory, and a write of that memory sends none.
TEST_F(SmsSettingsTest, AFailedGeneralSettingsReadKeepsNoFlagsAndSendsNone) {
  AttachCopy("dual.json");
  const Json before = PhoneSms();
  Fail("SmsSettings.GetGeneralSettings");
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(Errors(), std::vector<std::string>{ComError()});
  EXPECT_EQ(Memory(), std::vector<std::string>(kDualMemory.begin() + 4, kDualMemory.end()));
  EXPECT_EQ(CallsDuring("SmsSettings.PutGeneralSettings", kWrite), 0);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(PhoneSms(), before);
}

// A failure of one set is reported for the SMS settings and the task goes on: the GSM walks go
// on to the next set, the TDMA read and the legacy read stop.
TEST_F(SmsSettingsTest, ASetThatFailsIsReportedAndTheWalkGoesOnOrStops) {
  struct Case {
    const char* image;
    Task task;
    const char* operation;
    LONG adapterError;
    std::string event;
    std::size_t setsRead;  // by a read after the task
  } cases[] = {
      {"demo.json", kRead, "SmsSettings.GetParameterSet", 0, ComError(), 2},
      {"demo.json", kRead, "SmsGsmSet.GetServiceCenter", 0, ComError(), 3},
      {"tdma.json", kRead, "SmsSettings.GetParameterSet", 0, ComError(), 0},
      {"legacy.json", kRead, "LegacyMessageService.GetSmsSet", 6000, "AdapterError(6000,430)", 0},
      // A count the phone cannot tell while counting is reported; the read asks again.
      {"legacy.json", kRead, "LegacySmsSetCount.GetSetCount", 6001, "AdapterError(6001,430)", 2},
      {"demo.json", kErase, "SmsGsmSet.PutServiceCenter", 0, ComError(), 3},
      {"tdma.json", kWrite, "SmsTdmaSet.PutUrgency", 0, ComError(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.image) + " " + c.operation);
    AttachCopy(c.image);
    if (c.task != kRead) {
      ASSERT_EQ(Run(kRead), S_OK);
    }
    Fail(c.operation, c.adapterError);
    ASSERT_EQ(Run(c.task), S_OK);
    EXPECT_EQ(Errors(), std::vector<std::string>{c.event});
    if (c.task != kRead) {
      ASSERT_EQ(Run(kRead), S_OK);
    }
    std::size_t sets = 0;
    for (const std::string& line : Memory()) sets += line.find(':') != std::string::npos;
    EXPECT_EQ(sets, c.setsRead);
    Remove();
  }
}

}  // namespace

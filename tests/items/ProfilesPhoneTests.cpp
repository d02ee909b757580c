// Profiles and flashlight settings on the simulated phone, both generations, driven by the
// engine's read, write and erase tasks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PhoneItemTest.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/settings/Profile.h"
#include "taskapi/QclServiceCache.h"
#include "taskapi/TaskContext.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using Json = nlohmann::ordered_json;
using itemtest::Fields;
using itemtest::FieldsOf;
using itemtest::Object;

Json ShippedImage(const std::string& name) {
  std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/" + name);
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

Json Image(const std::string& productCode, const Json& sections) {
  Json image = {{"version", 1},
                {"identity", {{"productCode", productCode}, {"imei", "356938035643809"}, {"phoneId", "T-1"}}},
                {"connection", {{"networkType", 1}, {"mediaType", 5}}}};
  for (const auto& [key, value] : sections.items()) image[key] = value;
  return image;
}

std::string Event(const char* kind, HRESULT code, int item) {
  return std::string(kind) + "(" + std::to_string(static_cast<long>(code)) + "," + std::to_string(item) + ")";
}

class ProfilesTest : public itemtest::PhoneItemTest {
 protected:
  // Each image on a phone of its own; the path of its file.
  std::string AttachJson(const Json& image) {
    if (attached_) Remove();
    path_ = WriteImage(image.dump());
    Attach(path_);
    attached_ = true;
    events.Take();
    return path_;
  }
  // The phone's profiles as it saved them.
  Json PhoneProfiles() {
    control->Flush();
    std::ifstream in(path_);
    return Json::parse(in)["profiles"];
  }
  Json PhoneImage() {
    control->Flush();
    std::ifstream in(path_);
    return Json::parse(in);
  }
  CObjectPhoneItem& Profiles() {
    if (!engine->GetMemory()) engine->ReplaceMemory();
    return const_cast<CObjectPhoneItem&>(Object(engine->GetMemory()->FindChild(PIT_PROFILES)));
  }
  // Every record under the profiles, as its pit and fields, in memory order.
  std::vector<std::pair<int, Fields>> Records() {
    std::vector<std::pair<int, Fields>> records;
    const CObjectPhoneItem& profiles = Profiles();
    for (std::size_t i = 0; i < profiles.GetChildCount(); ++i)
      records.emplace_back(profiles.GetChild(i)->GetPit(), FieldsOf(Object(profiles.GetChild(i))));
    return records;
  }
  // The failure events since the last call.
  std::vector<std::string> Failures() {
    std::vector<std::string> lines;
    for (const std::string& line : events.Take())
      if (line.rfind("AdapterError(", 0) == 0 || line.rfind("ComError(", 0) == 0) lines.push_back(line);
    return lines;
  }
  CObjectPhoneItem& AddProfile(const Fields& fields) { return AddRecord(Profiles(), PIT_PROFILE, fields); }

  bool attached_ = false;
  std::string path_;
};

// ---- both generations round trip ----

// The demo phone's profiles and flashlight go to a backup file and, after an erase, back to the
// phone as they were; the erase itself leaves the memory and its marks alone.
TEST_F(ProfilesTest, DemoProfilesRoundTripFromPhoneThroughAFileAndAnEraseBackToThePhone) {
  AttachJson(ShippedImage("demo.json"));
  Json before = PhoneImage();
  Select({TSL_ENG_ITEM_PROFILES});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  const auto read = Records();
  ASSERT_EQ(read.size(), 7u);
  EXPECT_EQ(read[5].second, (Fields{{610, "6"}, {611, "Family only"}, {617, "RM-2040"}, {615, "0"}, {614, "1"},
                                    {616, "5"}, {612, "10"}, {613, "3"}, {618, "false"}, {619, "1"}, {620, "true"}}));
  EXPECT_EQ(read[6], (std::pair<int, Fields>{603, {{690, "true"}, {690, "false"}, {690, "true"}}}));

  const std::string file = (enginetest::SimDir() / "profiles.csv").string();
  std::filesystem::remove(file);
  engine->WriteFile(TSL_ENG_ITEM_PROFILES, BSTR(Utf8ToUtf16(file)));

  NewMemory();
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  EXPECT_EQ(engine->Catalogue().GetMemoryCount(TSL_ENG_ITEM_PROFILES), 0);
  EXPECT_EQ(Object(engine->GetMemory()->FindChild(PIT_PROFILES)).GetStatus(), ITEM_NEW);
  ASSERT_EQ(Read(), S_OK);
  ASSERT_EQ(Records().size(), 2u) << "profiles 1 to 5 lost their names, 6 is kept";

  engine->ReplaceMemory();
  engine->ReadFile(TSL_ENG_ITEM_PROFILES, BSTR(Utf8ToUtf16(file)));
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  // The phone's clock runs on meanwhile; everything else is as it was.
  Json after = PhoneImage();
  after.erase("clock");
  before.erase("clock");
  EXPECT_EQ(after, before);
}

// A first-generation phone's profiles survive a backup and restore unchanged: the read's
// conversions of the ringing option and volume are reversed on the way back.
TEST_F(ProfilesTest, LegacyProfilesRoundTripUnchanged) {
  AttachJson(ShippedImage("legacy.json"));
  const Json before = PhoneProfiles();
  Select({TSL_ENG_ITEM_PROFILES});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  const auto read = Records();
  ASSERT_EQ(read.size(), 5u);  // no flashlight on legacy models
  EXPECT_EQ(read[0].second, (Fields{{610, "1"}, {611, "Normal"}, {617, "NHX-8"}, {615, "0"}, {618, "false"},
                                    {614, "1"}, {616, "255"}, {612, "12"}, {613, "2"}, {620, "true"}, {619, "2"}}));
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  EXPECT_EQ(PhoneProfiles(), before);
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(PhoneProfiles(), before);
}

// ---- the legacy conversions ----

struct LegacyCase {
  const char* productCode;
  int code;  // the phone's ringing option
  int mask;  // the phone's caller-group mask
  Fields read;  // option, vibra and mask as the memory holds them
  int writtenCode;
  int writtenMask;
};

void PrintTo(const LegacyCase& c, std::ostream* os) { *os << c.productCode << " code " << c.code << " mask " << c.mask; }

class LegacyConversion : public ProfilesTest, public ::testing::WithParamInterface<LegacyCase> {};

// Each code reads as the table of its model says, and goes back as the smallest code that reads
// the same (so the phone keeps it wherever the memory can tell); the volume is kept too.
TEST_P(LegacyConversion, ReadsAndWritesBack) {
  const LegacyCase& c = GetParam();
  AttachJson(Image(c.productCode, {{"profiles", Json::array({{{"index", 0},
                                                                {"name", "P"},
                                                                {"ringingOption", c.code},
                                                                {"ringingVolume", 4},
                                                                {"callerGroupMask", c.mask}}})}}));
  Select({TSL_ENG_ITEM_PROFILES});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  Fields kept;
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  for (const auto& [pit, text] : records[0].second)
    if (pit == 615 || pit == 618 || pit == 616 || pit == 613) kept.emplace_back(pit, text);
  EXPECT_EQ(kept, c.read);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  const Json phone = PhoneProfiles()[0];
  EXPECT_EQ(phone["ringingOption"], c.writtenCode);
  EXPECT_EQ(phone["callerGroupMask"], c.writtenMask);
  EXPECT_EQ(phone["ringingVolume"], 4);
}

Fields Read(int option, bool vibra, int mask) {
  return {{615, std::to_string(option)}, {618, vibra ? "true" : "false"}, {616, std::to_string(mask)}, {613, "3"}};
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LegacyConversion,
    ::testing::Values(
        // Models 14 and 15: 8 lets the mask's groups ring, or none with mask 0.
        LegacyCase{"NPL-1", 8, 5, Read(0, false, 5), 8, 5}, LegacyCase{"NPL-1", 8, 0, Read(1, false, 255), 8, 0},
        LegacyCase{"NPL-2", 4, 255, Read(2, false, 255), 4, 255}, LegacyCase{"NPL-1", 7, 255, Read(5, false, 255), 7, 255},
        LegacyCase{"NPL-1", 3, 255, Read(0, false, 255), 0, 255},
        // Other legacy models: 7 lets the mask's groups ring; 8 reads as 1 does.
        LegacyCase{"NHX-8", 3, 255, Read(5, true, 255), 3, 255}, LegacyCase{"NHX-8", 4, 255, Read(5, false, 255), 4, 255},
        LegacyCase{"NHX-8", 0, 255, Read(0, true, 255), 0, 255}, LegacyCase{"NHX-8", 5, 255, Read(2, false, 255), 5, 255},
        LegacyCase{"NHX-8", 6, 255, Read(1, false, 255), 6, 255}, LegacyCase{"NHX-8", 7, 3, Read(0, false, 3), 7, 3},
        LegacyCase{"NHX-8", 8, 255, Read(0, false, 255), 1, 255}));

// A phone that fails every index without ever saying the profiles ended is given up after eight
// failures in a row, each reported; a failure between profiles does not end the enumeration.
TEST_F(ProfilesTest, TheLegacyEnumerationEndsAfterEightFailuresInARow) {
  AttachJson(ShippedImage("legacy.json"));
  Select({TSL_ENG_ITEM_PROFILES});
  SetFault("LegacyProfile.EnumProfile", E_FAIL, 4242);
  const LONG calls = CallCount("LegacyProfile.EnumProfile");
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>(8, "AdapterError(4242,300)"));
  EXPECT_EQ(CallCount("LegacyProfile.EnumProfile") - calls, 8);
  EXPECT_TRUE(Records().empty());

  control->ClearFaults();
  SetFault("LegacyProfile.EnumProfile", E_FAIL, 4242, 2);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>(2, "AdapterError(4242,300)"));
  ASSERT_EQ(Records().size(), 3u);
  EXPECT_EQ(Records()[0].second.at(1).second, "Meeting");
}

// ---- writing what memory holds ----

// A profile read from another product code goes to a current phone without its tones and only
// to indexes 1 to 5, and not at all to a legacy phone; one without index or product code is not
// written, and the client hears why.
TEST_F(ProfilesTest, ProfilesOfAnotherModelOrWithoutAPlaceAreWrittenOnlyAsFarAsTheyFit) {
  AttachJson(ShippedImage("demo.json"));
  const Json before = PhoneProfiles();
  Select({TSL_ENG_ITEM_PROFILES});
  NewMemory();
  AddProfile({{610, "2"}, {611, "Quiet"}, {617, "RM-2012"}, {612, "4"}, {614, "2"}, {613, "1"}});
  AddProfile({{610, "6"}, {611, "Elsewhere"}, {617, "RM-2012"}});
  AddProfile({{611, "Nowhere"}, {617, "RM-2040"}});
  AddProfile({{610, "4"}, {611, "No model"}});
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>(2, Event("ComError", static_cast<HRESULT>(0x80040072u), 300)));
  Json expected = before;
  expected[1]["name"] = "Quiet";
  expected[1]["ringingVolume"] = 1;  // the tones stay the phone's
  EXPECT_EQ(PhoneProfiles(), expected);

  AttachJson(ShippedImage("legacy.json"));
  const Json legacy = PhoneProfiles();
  NewMemory();
  AddProfile({{610, "1"}, {611, "Quiet"}, {617, "RM-2040"}, {613, "1"}});
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  EXPECT_EQ(PhoneProfiles(), legacy);
}

// An erase resets profiles 1 to 5 to the phone's factory settings, the ringing tone becoming the
// first tone the phone lists; other profiles stay.
TEST_F(ProfilesTest, ErasingResetsTheFirstFiveProfilesToTheirDefaults) {
  AttachJson(ShippedImage("demo.json"));
  const Json before = PhoneProfiles();
  Select({TSL_ENG_ITEM_PROFILES});
  NewMemory();
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  const Json after = PhoneProfiles();
  EXPECT_EQ(after[2], Json::parse(R"({"index": 3, "name": "", "ringingOption": 3, "ringingTone": 1,
      "messageAlertTone": 3, "ringingVolume": 0, "keyToneVolume": 0, "vibra": false, "warningTones": false,
      "callerGroupMask": 255})"));
  EXPECT_EQ(after[0], Json::parse(R"({"index": 1, "name": "", "ringingOption": 0, "ringingTone": 1,
      "messageAlertTone": 1, "ringingVolume": 3, "keyToneVolume": 2, "vibra": true, "warningTones": true,
      "callerGroupMask": 255})"));
  EXPECT_EQ(after[5], before[5]);
}

// The flashlight goes to the phone as an array of VARIANT_BOOL flags; a refusal is heard, and a
// flashlight that was never read is not sent to clear the phone's.
TEST_F(ProfilesTest, FlashlightFlagsAreWrittenAsVariantBools) {
  AttachJson(ShippedImage("demo.json"));
  Select({TSL_ENG_ITEM_PROFILES});
  NewMemory();
  auto& flashlight = static_cast<CObjectPhoneItem&>(*Profiles().AddChild(PIT_FLASHLIGHT));
  const LONG puts = CallCount("SettingsService.PutFlashlightSettings");
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(CallCount("SettingsService.PutFlashlightSettings"), puts);
  for (const LONG flag : {0, -1, 0})
    static_cast<CPropertyPhoneItem&>(*flashlight.AddChild(PIT_FLASHLIGHT_SETTING)).SetLong(flag, ITEM_READ, S_OK, -1);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  EXPECT_EQ(PhoneImage()["settings"]["flashlight"], Json::parse("[false, true, false]"));

  SetFault("SettingsService.PutFlashlightSettings", E_FAIL, 4242);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{Event("ComError", E_FAIL, 390)});
}

// ---- failures, each for its own engine item ----

struct FaultCase {
  const char* image;
  const char* operation;
  bool write;  // the fault meets a write of what was read, else the read
  std::string event;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.image << " " << c.operation; }

class ProfileFaults : public ProfilesTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ProfileFaults, AreReportedForTheirItemAndTheRestGoesOn) {
  const FaultCase& c = GetParam();
  AttachJson(ShippedImage(c.image));
  Select({TSL_ENG_ITEM_PROFILES});
  if (c.write) {
    ASSERT_EQ(Read(), S_OK);
  }
  events.Take();
  SetFault(c.operation, E_FAIL, 4242, 1);
  ASSERT_EQ(c.write ? Write() : Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{c.event});
  if (!c.write) {
    EXPECT_GE(Records().size(), 5u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ProfileFaults,
    ::testing::Values(FaultCase{"demo.json", "Profile.GetRingingVolume", false, Event("ComError", E_FAIL, 310)},
                      FaultCase{"demo.json", "CallerGroupMask.GetMask", false, Event("ComError", E_FAIL, 320)},
                      FaultCase{"demo.json", "SettingsService.GetFlashlightSettings", false,
                                Event("ComError", E_FAIL, 390)},
                      FaultCase{"demo.json", "Profile.PutVibra", true, Event("ComError", E_FAIL, 300)},
                      FaultCase{"demo.json", "ProfileService.WriteProfile", true, Event("ComError", E_FAIL, 300)},
                      FaultCase{"legacy.json", "LegacyProfile.GetRingingTone", false, "AdapterError(4242,330)"},
                      FaultCase{"legacy.json", "LegacyProfile.SetRingingVolume", true, "AdapterError(4242,310)"}));

// ---- the tone check ----

// Profiles fall back to the phone's first tone where caller groups fall back to 0; an empty list
// gives 0 to both.
TEST_F(ProfilesTest, CheckRingingToneFallsBackToTheFirstListedTone) {
  struct Case {
    Json tones;
    LONG tone;
    LONG expected;
  };
  const Json list = Json::parse(R"([{"id": 7, "flag": 1}, {"id": 9, "flag": 0}])");
  const Case cases[] = {{list, 7, 7}, {list, 9, 7}, {list, 12, 7}, {Json::array(), 7, 0}, {Json::array(), -666, 0}};
  for (const Case& c : cases) {
    AttachJson(Image("RM-2040", {{"tones", c.tones}}));
    CQclServiceCache services;
    CTaskContext ctx(TASK_WRITE, nullptr, &services);
    EXPECT_EQ(CheckRingingTone(ctx, c.tone), c.expected) << c.tones.dump() << " " << c.tone;
  }
}

}  // namespace

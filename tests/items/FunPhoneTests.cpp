// The fun functions on the simulated phone (the welcome text, the FM radio's channels and
// channel sets), driven by the engine's read, write and erase tasks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Fixtures.h"
#include "PhoneItemTest.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/advanced/RadioSettings.h"
#include "items/advanced/WelcomeSettings.h"
#include "platform/safearray.h"
#include "qcl/QclRadio.h"
#include "qcl/QclSettings.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

// A value as text: byte arrays as their bytes, flags as true or false.
std::string ValueText(const CPropertyPhoneItem& value) {
  const VARIANT& v = value.GetVariant();
  if (v.vt == (VT_ARRAY | VT_UI1)) {
    std::string text = "[";
    const std::unique_ptr<SAFEARRAY> bytes = value.GetArray();
    for (LONG i = 0; i < static_cast<LONG>(bytes->Count()); ++i) {
      BYTE b = 0;
      SafeArrayGetElement(bytes.get(), &i, &b);
      text += (i ? "," : "") + std::to_string(b);
    }
    return text + "]";
  }
  if (v.vt == VT_BOOL) return v.boolVal ? "true" : "false";
  return Utf16ToUtf8(value.GetString().str());
}

// The records of an item, one line each: "pit: pit=value pit=value ...".
Lines RecordsOf(const CObjectPhoneItem& item) {
  Lines lines;
  for (std::size_t i = 0; i < item.GetChildCount(); ++i) {
    const CPhoneItem& child = *item.GetChild(i);
    if (!child.GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CObjectPhoneItem))) {
      lines.push_back(std::to_string(child.GetPit()) + "=" + ValueText(static_cast<const CPropertyPhoneItem&>(child)));
      continue;
    }
    std::string line = std::to_string(child.GetPit()) + ":";
    const auto& record = static_cast<const CObjectPhoneItem&>(child);
    for (std::size_t f = 0; f < record.GetChildCount(); ++f)
      line += " " + std::to_string(record.GetChild(f)->GetPit()) + "=" +
              ValueText(static_cast<const CPropertyPhoneItem&>(*record.GetChild(f)));
    lines.push_back(line);
  }
  return lines;
}

std::string Failure(HRESULT hr, int item) { return "ComError(" + std::to_string(static_cast<long>(hr)) + "," + std::to_string(item) + ")"; }

// A current model that has the FM radio, with these sections.
Json Image(const Json& sections) {
  Json image = {{"version", 1},
                {"identity", {{"productCode", "RM-2040"}, {"imei", "356938035643809"}, {"phoneId", "T-1"}}},
                {"connection", {{"networkType", 1}, {"mediaType", 5}}}};
  for (const auto& [key, value] : sections.items()) image[key] = value;
  return image;
}

Json DemoImage() {
  std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/demo.json");
  return Json::parse(in);
}

class FunTest : public itemtest::PhoneItemTest {
 protected:
  void AttachJson(const Json& image) {
    if (!path_.empty()) Remove();
    path_ = WriteImage(image.dump());
    Attach(path_);
    events.Take();
  }
  enum Task { kRead, kWrite, kErase };
  // Each task starts with no events recorded.
  HRESULT Run(Task task) {
    events.Take();
    return task == kRead ? Read() : task == kWrite ? Write() : Erase();
  }

  CObjectPhoneItem& Part(int pit) {
    if (!engine->GetMemory()) engine->ReplaceMemory();
    const auto& fun = itemtest::Object(engine->GetMemory()->FindChild(PIT_FUN_FUNCTIONS));
    return const_cast<CObjectPhoneItem&>(itemtest::Object(fun.FindChild(pit)));
  }
  CObjectPhoneItem& Radio() { return Part(PIT_RADIO_SETTINGS); }
  CObjectPhoneItem& Welcome() { return Part(PIT_WELCOME_SETTINGS); }

  // A memory channel; an index below 0 leaves it without one.
  void AddChannel(int index, const char* name, double frequency) {
    auto& channel = static_cast<CObjectPhoneItem&>(*Radio().AddChild(PIT_RADIO_CHANNEL));
    if (index >= 0)
      static_cast<CPropertyPhoneItem&>(*channel.AddChild(PIT_RC_INDEX)).SetLong(index, ITEM_READ, S_OK, -1);
    static_cast<CPropertyPhoneItem&>(*channel.AddChild(PIT_RC_NAME)).SetString(BSTR(Utf8ToUtf16(name)), ITEM_READ, S_OK, -1);
    static_cast<CPropertyPhoneItem&>(*channel.AddChild(PIT_RC_FREQUENCY)).SetDouble(frequency, ITEM_READ, S_OK, -1);
    engine->MarkInMemory(PIT_RADIO_CHANNEL);
  }
  // A memory set with these bytes, or with no channel array at all.
  void AddSet(const std::vector<BYTE>& bytes, bool withArray = true) {
    auto& set = static_cast<CObjectPhoneItem&>(*Radio().AddChild(PIT_RADIO_CHANNEL_SET));
    static_cast<CPropertyPhoneItem&>(*set.AddChild(PIT_RCS_COUNT)).SetLong(static_cast<LONG>(bytes.size()), ITEM_READ, S_OK, -1);
    if (withArray) {
      std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
      for (LONG i = 0; i < static_cast<LONG>(bytes.size()); ++i)
        SafeArrayPutElement(array.get(), &i, &bytes[static_cast<std::size_t>(i)]);
      static_cast<CPropertyPhoneItem&>(*set.AddChild(PIT_RCS_CHANNELS)).SetArray(array.get(), VT_ARRAY | VT_UI1, ITEM_READ, S_OK, -1);
    }
    engine->MarkInMemory(PIT_RADIO_CHANNEL_SET);
  }
  void AddText(const char* text) {
    static_cast<CPropertyPhoneItem&>(*Welcome().AddChild(PIT_WELCOME_TEXT)).SetString(BSTR(Utf8ToUtf16(text)), ITEM_READ, S_OK, -1);
  }

  // The phone image as the simulated phone saved it.
  Json Phone() {
    control->Flush();
    std::ifstream in(path_);
    return Json::parse(in);
  }
  std::string path_;
};

// A phone with two sets (4 and 3 positions) and a channel the write must clear away.
const Json kTwoSets = Json::parse(R"({"radio": {
    "channels": [{"index": 9, "name": "Old", "frequency": 88.0}],
    "sets": [{"name": "A", "positions": [9, 255, 255, 255]}, {"name": "B", "positions": [255, 255, 255]}]}})");

// ---- reading ----

TEST_F(FunTest, ReadingTheDemoPhoneGivesItsWelcomeTextChannelsAndSets) {
  AttachJson(DemoImage());
  Select({TSL_ENG_ITEM_FUN_FUNCTIONS});
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(ProgressTotal(), 3);  // the welcome text, the channels, the sets
  EXPECT_EQ(Errors(), Lines{});
  EXPECT_EQ(RecordsOf(Welcome()), Lines{"911=Hello Anna"});
  EXPECT_EQ(RecordsOf(Radio()), (Lines{
                                    "1201: 1210=0 1212=Radio Suomi 1211=94 1213=false 1214=false",
                                    "1201: 1210=1 1212=YleX 1211=91.9 1213=false 1214=false",
                                    "1201: 1210=2 1212=Classic FM 1211=101.1 1213=false 1214=false",
                                    "1201: 1210=3 1212=Jazz Nights 1211=87.5 1213=false 1214=false",
                                    "1202: 1220=0 1221=Favourites 1222=6 1223=[0,1,2,255,255,255]",
                                    "1202: 1220=1 1221=Car 1222=6 1223=[2,255,255,255,255,255]",
                                }));
  EXPECT_GT(engine->Catalogue().GetMemoryCount(TSL_ENG_ITEM_WELCOME_TEXT), 0);
  EXPECT_GT(engine->Catalogue().GetMemoryCount(TSL_ENG_ITEM_FM_RADIO_SETTINGS), 0);
}

TEST_F(FunTest, FrequenciesAreKeptToOneDecimalAndTheFlagsAsThePhoneTellsThem) {
  AttachJson(Image(Json::parse(R"({"radio": {"channels": [
      {"index": 0, "frequency": 98.96, "stereo": true},
      {"index": 1, "frequency": 87.5, "rds": true},
      {"index": 2, "frequency": 104.04}]}})")));
  Select({TSL_ENG_ITEM_FM_RADIO_SETTINGS});
  ASSERT_EQ(Run(kRead), S_OK);
  const struct {
    double frequency;
    const char *stereo, *rds;
  } expected[] = {{99.0, "true", "false"}, {87.5, "false", "true"}, {104.0, "false", "false"}};
  ASSERT_EQ(Radio().GetChildCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& channel = itemtest::Object(Radio().GetChild(i));
    EXPECT_NEAR(static_cast<const CPropertyPhoneItem*>(channel.FindChild(PIT_RC_FREQUENCY))->GetDouble(),
                expected[i].frequency, 1e-9);
    EXPECT_EQ(itemtest::Text(*channel.FindChild(PIT_RC_STEREO)), expected[i].stereo);
    EXPECT_EQ(itemtest::Text(*channel.FindChild(PIT_RC_RDS)), expected[i].rds);
  }
}

// Whatever the phone cannot give is reported and left out; the read goes as far as it can.
TEST_F(FunTest, AReadKeepsWhatThePhoneGaveAndReportsTheRest) {
  const std::string failed = Failure(E_FAIL, 780);
  struct Case {
    const char* operation;
    LONG times;
    Lines errors;
    Lines radio;
  } cases[] = {
      // A position that cannot be read stays empty rather than naming channel 0.
      {"RadioChannelSet.GetChannel", 1, {failed},
       {"1201: 1210=9 1212=Old 1211=88 1213=false 1214=false", "1202: 1220=0 1221=A 1222=4 1223=[255,255,255,255]",
        "1202: 1220=1 1221=B 1222=3 1223=[255,255,255]"}},
      // A set of unknown size has no positions.
      {"RadioChannelSet.GetCount", 1, {failed},
       {"1201: 1210=9 1212=Old 1211=88 1213=false 1214=false", "1202: 1220=0 1221=A 1223=[]",
        "1202: 1220=1 1221=B 1222=3 1223=[255,255,255]"}},
      {"RadioChannel.GetName", 1, {failed}, {"1201: 1210=9 1211=88 1213=false 1214=false",
                                             "1202: 1220=0 1221=A 1222=4 1223=[9,255,255,255]",
                                             "1202: 1220=1 1221=B 1222=3 1223=[255,255,255]"}},
      // A channel that cannot be had ends the read; a count that cannot be had skips its list.
      {"RadioService.GetChannel", 1, {failed}, {}},
      {"RadioService.GetChannelCount", 1, {failed}, {"1202: 1220=0 1221=A 1222=4 1223=[9,255,255,255]",
                                                     "1202: 1220=1 1221=B 1222=3 1223=[255,255,255]"}},
      // Without the load the service has the phone as a clear leaves it.
      {"RadioService.LoadSettings", 1, {failed}, {"1202: 1220=0 1221=A 1222=4 1223=[255,255,255,255]",
                                                  "1202: 1220=1 1221=B 1222=3 1223=[255,255,255]"}},
  };
  AttachJson(Image(kTwoSets));
  Select({TSL_ENG_ITEM_FM_RADIO_SETTINGS});
  for (const Case& c : cases) {
    SetFault(c.operation, E_FAIL, 0, c.times);
    ASSERT_EQ(Run(kRead), S_OK);
    EXPECT_EQ(Errors(), c.errors) << c.operation;
    EXPECT_EQ(RecordsOf(Radio()), c.radio) << c.operation;
    control->ClearFaults();
  }
}

// ---- writing the radio ----

// The sets' channels are created first, each once, so the sets can name their new indexes;
// then every channel no set named. 255 and a byte naming no channel in memory hold nothing.
TEST_F(FunTest, AWriteCreatesEachChannelOnceAndFillsTheSetsFromPositionZero) {
  AttachJson(Image(kTwoSets));
  Select({TSL_ENG_ITEM_FM_RADIO_SETTINGS});
  NewMemory();
  AddChannel(3, "Three", 90.1);
  AddChannel(7, "Seven", 97.7);
  AddChannel(5, "Five", 100.0);
  AddChannel(-1, "No index", 106.2);
  AddSet({7, 255, 9, 3});
  AddSet({3, 7});
  const LONG created = CallCount("RadioService.CreateChannel");
  const LONG saved = CallCount("RadioService.SaveSettings");
  ASSERT_EQ(Run(kWrite), S_OK);
  EXPECT_EQ(ProgressTotal(), 3);  // the clear, one per set
  EXPECT_EQ(Errors(), Lines{});
  EXPECT_EQ(CallCount("RadioService.CreateChannel") - created, 4);
  EXPECT_EQ(CallCount("RadioService.SaveSettings") - saved, 1);
  EXPECT_EQ(Phone()["radio"], Json::parse(R"({"channels": [
      {"index": 0, "name": "Seven", "frequency": 97.7, "stereo": false, "rds": false},
      {"index": 1, "name": "Three", "frequency": 90.1, "stereo": false, "rds": false},
      {"index": 2, "name": "Five", "frequency": 100.0, "stereo": false, "rds": false},
      {"index": 3, "name": "No index", "frequency": 106.2, "stereo": false, "rds": false}],
    "sets": [{"name": "A", "positions": [0, 1, 255, 255]}, {"name": "B", "positions": [1, 0, 255]}]})"));
  EXPECT_EQ(Radio().GetStatus(), ITEM_WRITTEN);
}

// The phone sets stereo and RDS itself: a channel whose flags the new channel lacks is said once,
// whichever of the two it is; a channel with both off says nothing.
TEST_F(FunTest, FlagsTheNewChannelDoesNotHaveAreReportedOncePerChannel) {
  AttachJson(Image(kTwoSets));
  Select({TSL_ENG_ITEM_FM_RADIO_SETTINGS});
  NewMemory();
  AddChannel(1, "Both", 90.0);
  AddChannel(2, "Rds", 91.0);
  AddChannel(3, "Plain", 92.0);
  const auto flag = [&](std::size_t channel, int pit, bool on) {
    auto& record = static_cast<CObjectPhoneItem&>(*Radio().GetChild(channel));
    static_cast<CPropertyPhoneItem&>(*record.AddChild(pit)).SetLong(on ? -1 : 0, ITEM_READ, S_OK, -1);
  };
  flag(0, PIT_RC_STEREO, true);
  flag(0, PIT_RC_RDS, true);
  flag(1, PIT_RC_STEREO, false);
  flag(1, PIT_RC_RDS, true);
  flag(2, PIT_RC_STEREO, false);
  ASSERT_EQ(Run(kWrite), S_OK);
  EXPECT_EQ(Errors(), (Lines{Failure(E_NOTIMPL, 780), Failure(E_NOTIMPL, 780)}));
  EXPECT_EQ(Phone()["radio"]["channels"].size(), 3u);
}

// Memory set k goes into phone set k: a set the phone has no room for is said, and its
// channels are kept all the same.
TEST_F(FunTest, SetsBeyondThePhonesLastAreReportedAndTheirChannelsKept) {
  AttachJson(Image(kTwoSets));
  Select({TSL_ENG_ITEM_FM_RADIO_SETTINGS});
  NewMemory();
  AddChannel(1, "One", 90.0);
  AddChannel(2, "Two", 91.0);
  AddSet({1});
  AddSet({255});
  AddSet({2});
  ASSERT_EQ(Run(kWrite), S_OK);
  EXPECT_EQ(ProgressTotal(), 4);  // the clear, three sets
  EXPECT_EQ(Errors(), Lines{Failure(DISP_E_BADINDEX, 780)});
  const Json radio = Phone()["radio"];
  EXPECT_EQ(radio["channels"].size(), 2u);
  EXPECT_EQ(radio["channels"][1]["name"], "Two");
  EXPECT_EQ(radio["sets"][0]["positions"], Json::parse("[0, 255, 255, 255]"));
  EXPECT_EQ(radio["sets"][1]["positions"], Json::parse("[255, 255, 255]"));
}

TEST_F(FunTest, AWriteThatCannotLearnTheSetCountLeavesThePhoneAsItWas) {
  AttachJson(Image(kTwoSets));
  Select({TSL_ENG_ITEM_FM_RADIO_SETTINGS});
  NewMemory();
  AddChannel(1, "One", 90.0);
  AddSet({1});
  const Json before = Phone();
  SetFault("RadioService.GetChannelSetCount", E_FAIL, 0, 1);
  const LONG cleared = CallCount("RadioService.ClearSettings");
  ASSERT_EQ(Run(kWrite), S_OK);
  EXPECT_EQ(Errors(), Lines{Failure(E_FAIL, 780)});
  EXPECT_EQ(CallCount("RadioService.ClearSettings"), cleared);
  EXPECT_EQ(Phone(), before);
  EXPECT_NE(Radio().GetStatus(), ITEM_WRITTEN);
}

// Each failure of a write is said once, and the write goes on with what it can still do.
TEST_F(FunTest, AWriteReportsWhatThePhoneRefusesAndGoesOn) {
  const std::string failed = Failure(E_FAIL, 780);
  struct Case {
    const char* what;
    const char* operation;  // fails once; none for the set without an array
    Lines errors;
    Json sets;       // the phone's positions afterwards
    std::size_t channels;
  } cases[] = {
      // The first creation fails: the rest of that set is skipped, the channel is not tried
      // again, the second set and the unnamed channel still go.
      {"refused creation", "RadioService.CreateChannel", {failed}, Json::parse("[[255,255,255,255],[0,255,255]]"), 2},
      {"refused position", "RadioChannelSet.SetChannel", {failed}, Json::parse("[[255,255,255,255],[1,255,255]]"), 3},
      {"refused set", "RadioService.GetChannelSet", {failed}, Json::parse("[[255,255,255,255],[0,255,255]]"), 3},
      {"refused name", "RadioChannel.SetName", {failed}, Json::parse("[[0,1,255,255],[1,255,255]]"), 3},
      {"set without an array", nullptr, {Failure(DISP_E_TYPEMISMATCH, 780)},
       Json::parse("[[255,255,255,255],[0,255,255]]"), 3},
  };
  for (const Case& c : cases) {
    AttachJson(Image(kTwoSets));
    Select({TSL_ENG_ITEM_FM_RADIO_SETTINGS});
    NewMemory();
    AddChannel(1, "One", 90.0);
    AddChannel(2, "Two", 91.0);
    AddChannel(3, "Unnamed", 92.0);
    AddSet({1, 2}, c.operation != nullptr);
    AddSet({2});
    if (c.operation) SetFault(c.operation, E_FAIL, 0, 1);
    ASSERT_EQ(Run(kWrite), S_OK);
    EXPECT_EQ(Errors(), c.errors) << c.what;
    const Json radio = Phone()["radio"];
    EXPECT_EQ(radio["sets"][0]["positions"], c.sets[0]) << c.what;
    EXPECT_EQ(radio["sets"][1]["positions"], c.sets[1]) << c.what;
    EXPECT_EQ(radio["channels"].size(), c.channels) << c.what;
    control->ClearFaults();
  }
}

TEST_F(FunTest, AnEraseClearsThePhoneAndLeavesTheMemory) {
  AttachJson(DemoImage());
  Select({TSL_ENG_ITEM_FM_RADIO_SETTINGS});
  ASSERT_EQ(Run(kRead), S_OK);
  const Lines read = RecordsOf(Radio());
  ASSERT_EQ(Run(kErase), S_OK);
  EXPECT_EQ(ProgressTotal(), 1);
  EXPECT_EQ(Errors(), Lines{});
  EXPECT_EQ(Phone()["radio"]["channels"], Json::array());
  EXPECT_EQ(Phone()["radio"]["sets"][0]["positions"], Json::parse("[255, 255, 255, 255, 255, 255]"));
  EXPECT_EQ(RecordsOf(Radio()), read);
}

// ---- the welcome text ----

TEST_F(FunTest, OnlyTheFirstWelcomeTextIsWrittenAndAnEraseStoresTheEmptyText) {
  AttachJson(DemoImage());
  Select({TSL_ENG_ITEM_WELCOME_TEXT});
  NewMemory();
  AddText("Hi there");
  AddText("Second");
  ASSERT_EQ(Run(kWrite), S_OK);
  EXPECT_EQ(ProgressTotal(), 2);
  EXPECT_EQ(Errors(), Lines{});
  EXPECT_EQ(Phone()["settings"]["welcomeText"], "Hi there");
  EXPECT_EQ(Welcome().GetStatus(), ITEM_WRITTEN);
  EXPECT_EQ(RecordsOf(Welcome()), (Lines{"911=Hi there", "911=Second"}));

  ASSERT_EQ(Run(kErase), S_OK);
  EXPECT_EQ(Errors(), Lines{});
  EXPECT_EQ(Phone()["settings"]["welcomeText"], "");
}

// A legacy phone gives its welcome text and keeps it: a write or erase sends nothing.
TEST_F(FunTest, ALegacyPhonesWelcomeTextIsReadAndNeverWritten) {
  Json legacy;
  std::ifstream(std::string(QCLSIM_PHONES_DIR) + "/legacy.json") >> legacy;
  AttachJson(legacy);
  Select({TSL_ENG_ITEM_WELCOME_TEXT});
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(Errors(), Lines{});
  EXPECT_EQ(RecordsOf(Welcome()), Lines{"911=Tervetuloa"});
  const Json before = Phone();
  const LONG calls = CallCount("SettingsService.GetSetting") + CallCount("SettingsService.SetSetting");
  for (Task task : {kWrite, kErase}) {
    ASSERT_EQ(Run(task), S_OK);
    for (const std::string& line : events.Lines()) EXPECT_EQ(line.find(",710)"), std::string::npos) << line;
    EXPECT_EQ(Errors(), Lines{});
  }
  EXPECT_EQ(CallCount("SettingsService.GetSetting") + CallCount("SettingsService.SetSetting"), calls);
  EXPECT_EQ(Phone(), before);

  // A text the legacy phone cannot give is reported with its adapter error.
  SetFault("LegacySettings.GetWelcomeText", E_FAIL, 6150, 1);
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(Errors(), Lines{"AdapterError(6150,710)"});
  EXPECT_EQ(RecordsOf(Welcome()), Lines{});
}

// A text that cannot be put into the setting is not stored, and a text that cannot be had is
// not kept: either is said.
TEST_F(FunTest, AWelcomeTextThePhoneRefusesIsReportedNotPassedOff) {
  AttachJson(DemoImage());
  Select({TSL_ENG_ITEM_WELCOME_TEXT});
  const std::string failed = Failure(E_FAIL, 710);
  for (Task task : {kWrite, kErase}) {
    NewMemory();
    AddText("Hi there");
    SetFault("Setting.SetTextValue", E_FAIL, 0, 1);
    const LONG stored = CallCount("SettingsService.SetSetting");
    ASSERT_EQ(Run(task), S_OK);
    EXPECT_EQ(Errors(), Lines{failed});
    EXPECT_EQ(CallCount("SettingsService.SetSetting"), stored);
    EXPECT_NE(Welcome().GetStatus(), ITEM_WRITTEN);
    EXPECT_EQ(Phone()["settings"]["welcomeText"], "Hello Anna");
  }
  SetFault("Setting.GetTextValue", E_FAIL, 0, 1);
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(Errors(), Lines{failed});
  EXPECT_EQ(RecordsOf(Welcome()), Lines{});
  EXPECT_EQ(engine->Catalogue().GetMemoryCount(TSL_ENG_ITEM_WELCOME_TEXT), 0);
}

// ---- phone to file to phone ----

TEST_F(FunTest, TheFunFunctionsGoFromThePhoneToAFileAndBack) {
  AttachJson(DemoImage());
  Json original = Phone();
  const std::string file = (enginetest::SimDir() / "fun.csv").string();
  Select({TSL_ENG_ITEM_FUN_FUNCTIONS});
  ASSERT_EQ(Run(kRead), S_OK);
  const Lines radio = RecordsOf(Radio()), welcome = RecordsOf(Welcome());
  engine->WriteFile(TSL_ENG_ITEM_FUN_FUNCTIONS, BSTR(Utf8ToUtf16(file)));

  ASSERT_EQ(Run(kErase), S_OK);
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(RecordsOf(Welcome()), Lines{"911="});
  EXPECT_EQ(Radio().GetChildCount(), 2u);  // the sets, empty

  engine->Initialize();
  Select({TSL_ENG_ITEM_FUN_FUNCTIONS});
  engine->ReadFile(TSL_ENG_ITEM_FUN_FUNCTIONS, BSTR(Utf8ToUtf16(file)));
  ASSERT_EQ(Run(kWrite), S_OK);
  EXPECT_EQ(Errors(), Lines{});
  ASSERT_EQ(Run(kRead), S_OK);
  EXPECT_EQ(RecordsOf(Radio()), radio);
  EXPECT_EQ(RecordsOf(Welcome()), welcome);
  Json now = Phone();
  now.erase("clock");
  original.erase("clock");
  EXPECT_EQ(now, original);
}

// ---- services that break their word ----

// Settings and radio services that succeed without handing out an object.
class EmptyHandedServices final : public tsl::com::Object<IQclSettingsService, IQclRadioService> {
 public:
  HRESULT GetSetting(LONG, IQclSetting** setting) override { return *setting = nullptr, S_OK; }
  HRESULT SetSetting(LONG, IQclSetting*) override { return S_OK; }
  HRESULT GetFlashlightSettings(VARIANT*) override { return E_NOTIMPL; }
  HRESULT PutFlashlightSettings(const VARIANT&) override { return E_NOTIMPL; }
  HRESULT LoadSettings() override { return S_OK; }
  HRESULT SaveSettings() override { return S_OK; }
  HRESULT ClearSettings() override { return S_OK; }
  HRESULT GetChannelCount(SHORT* count) override { return *count = 1, S_OK; }
  HRESULT GetChannelSetCount(SHORT* count) override { return *count = 1, S_OK; }
  HRESULT GetChannel(SHORT, IQclRadioChannel** channel) override { return *channel = nullptr, S_OK; }
  HRESULT GetChannelSet(SHORT, IQclRadioChannelSet** set) override { return *set = nullptr, S_OK; }
  HRESULT CreateChannel(IQclRadioChannel** channel) override { return *channel = nullptr, S_OK; }
};

TEST_F(FunTest, ASuccessWithoutAnObjectIsReportedAsAMissingPointer) {
  const tsl::com::ComPtr<EmptyHandedServices> broken = tsl::com::MakeObject<EmptyHandedServices>();
  const enginetest::ScopedClass settingsClass{CLSID_QclSettingsService, static_cast<IQclSettingsService*>(broken.Get())};
  const enginetest::ScopedClass radioClass{CLSID_QclRadioService, static_cast<IQclSettingsService*>(broken.Get())};
  enginetest::FakeHost host;
  host.selected = host.supported = true;
  CQclServiceCache services;
  NewMemory();
  AddText("Hi");
  AddChannel(1, "One", 90.0);
  AddSet({1});
  const std::string pointer = std::to_string(static_cast<long>(E_POINTER));
  CTaskContext read(TASK_READ, &host, &services), write(TASK_WRITE, &host, &services);
  read.phoneModel = write.phoneModel = 30;
  auto& fun = const_cast<CObjectPhoneItem&>(itemtest::Object(engine->GetMemory()->FindChild(PIT_FUN_FUNCTIONS)));
  fun.WriteToPhone(write);
  EXPECT_EQ(host.calls, (Lines{"Progress 0 0 900",                       // the group
                               "Progress 0 0 1200", "Progress 0 0 1200",  // the clear
                               "Progress 0 0 1200", "ComError " + pointer + " 1201",  // set 0
                               "ComError " + pointer + " 1201",  // the channel no written set named
                               "ComError " + pointer + " 901"}));
  host.calls.clear();
  Radio().RemoveOptionalChildren();
  Welcome().RemoveOptionalChildren();
  fun.ReadFromPhone(read);
  EXPECT_EQ(host.calls, (Lines{"Progress 0 0 900", "Progress 0 0 1200", "ComError " + pointer + " 1200",
                               "ComError " + pointer + " 901"}));
  EXPECT_EQ(Radio().GetChildCount(), 0u);
  EXPECT_EQ(Welcome().GetChildCount(), 0u);
}

}  // namespace

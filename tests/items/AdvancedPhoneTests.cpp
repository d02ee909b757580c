// WAP settings and bookmarks, GPRS groups and Bluetooth settings on the simulated phone, driven
// by the engine's read, write and erase tasks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "SimPhone.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using Json = nlohmann::ordered_json;

Json DemoImage() {
  std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/demo.json");
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

const CObjectPhoneItem* Object(const CPhoneItem* item) { return static_cast<const CObjectPhoneItem*>(item); }

// The subtree as lines "pit: value" (objects as their pit), depth first in child order.
void Dump(const CPhoneItem& item, std::vector<std::string>& lines, const std::string& indent = "") {
  if (item.GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CObjectPhoneItem))) {
    lines.push_back(indent + std::to_string(item.GetPit()));
    const auto& object = *Object(&item);
    for (std::size_t i = 0; i < object.GetChildCount(); ++i) Dump(*object.GetChild(i), lines, indent + "  ");
  } else {
    lines.push_back(indent + std::to_string(item.GetPit()) + ": " +
                    Utf16ToUtf8(static_cast<const CPropertyPhoneItem&>(item).GetString().str()));
  }
}

class AdvancedTest : public enginetest::SimPhoneTest {
 protected:
  void SetUp() override {
    setenv("TSL_PHONE_WAIT_MAX_MS", "1", 1);
    SimPhoneTest::SetUp();
  }
  void TearDown() override {
    SimPhoneTest::TearDown();
    unsetenv("TSL_PHONE_WAIT_MAX_MS");
  }
  void AttachJson(const Json& image) {
    Attach(WriteImage(image.dump()));
    events.Take();
  }
  void Select(int item) {
    engine->Select(0, false);
    engine->Select(item, true);
  }
  HRESULT Read() { return OnWorker([&] { engine->ReadPhone(); }); }
  HRESULT Write() { return OnWorker([&] { engine->WritePhone(); }); }
  HRESULT Erase() { return OnWorker([&] { engine->ErasePhone(); }); }

  const CObjectPhoneItem& Part(int pit) const {
    return *Object(Object(engine->GetMemory()->FindChild(PIT_ADVANCED_FUNCTIONS))->FindChild(pit));
  }
  std::vector<std::string> Lines(int pit) const {
    std::vector<std::string> lines;
    Dump(Part(pit), lines);
    return lines;
  }
  std::vector<const CObjectPhoneItem*> Children(int part, int pit) const {
    std::vector<const CObjectPhoneItem*> found;
    const CObjectPhoneItem& item = Part(part);
    for (std::size_t i = 0; i < item.GetChildCount(); ++i)
      if (item.GetChild(i)->GetPit() == pit) found.push_back(Object(item.GetChild(i)));
    return found;
  }
  static LONG Value(const CObjectPhoneItem& item, int pit) {
    const CPhoneItem* child = item.FindChild(pit);
    return child ? static_cast<const CPropertyPhoneItem*>(child)->GetLong() : -999;
  }
  // The failure events since the last call.
  std::vector<std::string> Failures() {
    std::vector<std::string> lines;
    for (const std::string& line : events.Take())
      if (line.rfind("AdapterError(", 0) == 0 || line.rfind("ComError(", 0) == 0) lines.push_back(line);
    return lines;
  }
  // The phone as it is now, read into a fresh memory; the memory read before is given back.
  std::vector<std::string> PhoneLines(int pit) {
    EXPECT_EQ(Read(), S_OK);
    return Lines(pit);
  }
};

TEST_F(AdvancedTest, EveryPartRoundTripsFromPhoneThroughAnEraseBackToThePhone) {
  AttachJson(DemoImage());
  Select(TSL_ENG_ITEM_ADVANCED_FUNCTIONS);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  // Three groups; the demo's seven bearers, the type-5 one with its session, type and group.
  ASSERT_EQ(Children(PIT_WAP_SETTINGS, PIT_WAP_SETTING_GROUP).size(), 3u);
  const auto bearers = Children(PIT_WAP_SETTINGS, PIT_WAP_BEARER);
  ASSERT_EQ(bearers.size(), 7u);
  int typeFive = 0;
  for (const CObjectPhoneItem* b : bearers) {
    if (Value(*b, PIT_WSG_BEARER_TYPE) != 5) continue;
    ++typeFive;
    EXPECT_EQ(Value(*b, PIT_WB_SETTING_GROUP), 0);
    EXPECT_EQ(Value(*b, PIT_WSG_SESSION_TYPE), 1);
  }
  EXPECT_EQ(typeFive, 1);
  EXPECT_EQ(Value(Part(PIT_WAP_SETTINGS), PIT_WAP_ACTIVE_GROUP), 1);
  EXPECT_EQ(Children(PIT_WAP_BOOKMARKS, PIT_WAP_BOOKMARK).size(), 4u);
  EXPECT_EQ(Children(PIT_GPRS_SETTING_GROUPS, PIT_GPRS_ACTIVE_SETTING_GROUP).size(), 1u);
  EXPECT_EQ(Children(PIT_GPRS_SETTING_GROUPS, PIT_GPRS_SETTING_GROUP).size(), 2u);
  EXPECT_EQ(Part(PIT_BT_SETTINGS).GetChildCount(), 3u);
  const std::vector<std::string> before[] = {Lines(PIT_WAP_SETTINGS), Lines(PIT_WAP_BOOKMARKS),
                                             Lines(PIT_GPRS_SETTING_GROUPS), Lines(PIT_BT_SETTINGS)};

  const std::string file = (enginetest::SimDir() / "advanced.csv").string();
  std::filesystem::remove(file);
  engine->WriteFile(TSL_ENG_ITEM_ADVANCED_FUNCTIONS, BSTR(Utf8ToUtf16(file)));

  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_TRUE(Children(PIT_WAP_BOOKMARKS, PIT_WAP_BOOKMARK).empty());
  EXPECT_NE(Lines(PIT_WAP_SETTINGS), before[0]);
  EXPECT_NE(Lines(PIT_GPRS_SETTING_GROUPS), before[2]);
  EXPECT_NE(Lines(PIT_BT_SETTINGS), before[3]);

  engine->ReplaceMemory();
  engine->ReadFile(TSL_ENG_ITEM_ADVANCED_FUNCTIONS, BSTR(Utf8ToUtf16(file)));
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  EXPECT_EQ(PhoneLines(PIT_WAP_SETTINGS), before[0]);
  EXPECT_EQ(Lines(PIT_WAP_BOOKMARKS), before[1]);
  EXPECT_EQ(Lines(PIT_GPRS_SETTING_GROUPS), before[2]);
  EXPECT_EQ(Lines(PIT_BT_SETTINGS), before[3]);
}

}  // namespace

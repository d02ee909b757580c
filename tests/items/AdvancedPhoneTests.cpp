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

// Parses the file anew on each call, so a test may change its image freely. The ordered JSON type
// keeps the keys in file order when the image is dumped again.
Json DemoImage() {
  std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/demo.json");
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// An unchecked cast: the caller must know that the item is an object and not a property. Dump asks
// the runtime class first; the other callers rely on the PIT they looked up.
const CObjectPhoneItem* Object(const CPhoneItem* item) { return static_cast<const CObjectPhoneItem*>(item); }

// The subtree as lines "pit: value" (objects as their pit), depth first in child order.
void Dump(const CPhoneItem& item, std::vector<std::string>& lines, const std::string& indent = "") {
  // Objects and properties need different casts, so the runtime class decides. An object gives its
  // own line and then its children two spaces deeper; a property gives one line such as "12:
  // text".
  if (item.GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CObjectPhoneItem))) {
    lines.push_back(indent + std::to_string(item.GetPit()));
    const auto& object = *Object(&item);
    for (std::size_t i = 0; i < object.GetChildCount(); ++i) Dump(*object.GetChild(i), lines, indent + "  ");
  } else {
    lines.push_back(indent + std::to_string(item.GetPit()) + ": " +
                    Utf16ToUtf8(static_cast<const CPropertyPhoneItem&>(item).GetString().str()));
  }
}

// Drives the engine as a client would: attach an image, select an item, run a task, then look at
// memory, events and call counts. Item pointers from Part and Children point into the engine's
// memory, so the tests fetch them again after each read; Lines copies the values to text, which
// can be kept across tasks.
class AdvancedTest : public enginetest::SimPhoneTest {
 protected:
  void SetUp() override {
    // Caps the engine's pauses at one millisecond so the tests do not sit through them. It is set
    // before the base SetUp so that it already holds for whatever that starts.
    setenv("TSL_PHONE_WAIT_MAX_MS", "1", 1);
    SimPhoneTest::SetUp();
  }
  void TearDown() override {
    SimPhoneTest::TearDown();
    unsetenv("TSL_PHONE_WAIT_MAX_MS");
  }
  void AttachJson(const Json& image) {
    Attach(WriteImage(image.dump()));
    // Drops the events of the attach, so that the next Failures call reports only what the tested
    // task caused.
    events.Take();
  }
  void Select(int item) {
    // Deselecting item 0 clears the whole selection first; otherwise the items of an earlier
    // Select would be read and written too.
    engine->Select(0, false);
    engine->Select(item, true);
  }
  // The three task helpers return the result the task ended with. Failures of single items do not
  // change it: a task that reported them still ends with S_OK, so tests check Failures as well. A
  // cancelled task gives E_ABORT.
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
  // Looks at the direct children of the part only and keeps their order, so an index into the
  // result follows the order in which the items stand in memory.
  std::vector<const CObjectPhoneItem*> Children(int part, int pit) const {
    std::vector<const CObjectPhoneItem*> found;
    const CObjectPhoneItem& item = Part(part);
    for (std::size_t i = 0; i < item.GetChildCount(); ++i)
      if (item.GetChild(i)->GetPit() == pit) found.push_back(Object(item.GetChild(i)));
    return found;
  }
  static LONG Value(const CObjectPhoneItem& item, int pit) {
    const CPhoneItem* child = item.FindChild(pit);
    // -999 stands for an absent child, so that a missing value cannot be mistaken for a real 0.
    return child ? static_cast<const CPropertyPhoneItem*>(child)->GetLong() : -999;
  }
  // The failure events since the last call.
  std::vector<std::string> Failures() {
    std::vector<std::string> lines;
    // Take empties the event list, so progress and other events are dropped here too. rfind with
    // position 0 is a test for the start of the line.
    for (const std::string& line : events.Take())
      if (line.rfind("AdapterError(", 0) == 0 || line.rfind("ComError(", 0) == 0) lines.push_back(line);
    return lines;
  }
  static void SetValue(const CObjectPhoneItem& item, int pit, LONG v) {
    // Part and Children hand out const items, hence the cast. A missing child is added first, and
    // the value is marked ITEM_READ, as if the phone had given it.
    auto& object = const_cast<CObjectPhoneItem&>(item);
    CPhoneItem* child = object.FindChild(pit);
    if (!child) child = object.AddChild(pit);
    static_cast<CPropertyPhoneItem*>(child)->SetLong(v, ITEM_READ, S_OK, -1);
  }
  LONG PhoneActiveGroup() {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(Read(), S_OK);
    return Value(Part(PIT_WAP_SETTINGS), PIT_WAP_ACTIVE_GROUP);
  }
  // The phone as it is now, read into a fresh memory; the memory read before is given back.
  std::vector<std::string> PhoneLines(int pit) {
    EXPECT_EQ(Read(), S_OK);
    return Lines(pit);
  }
};

// The way is phone, memory, file, erased phone, fresh memory, phone. The text taken before the
// erase is compared with a last read from the phone, so a value lost at either the phone or the
// file end shows up.
TEST_F(AdvancedTest, EveryPartRoundTripsFromPhoneThroughAnEraseBackToThePhone) {
  AttachJson(DemoImage());
  Select(TSL_ENG_ITEM_ADVANCED_FUNCTIONS);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  // Three groups; the demo's eight bearers, the type-5 one with its session, type and group.
  ASSERT_EQ(Children(PIT_WAP_SETTINGS, PIT_WAP_SETTING_GROUP).size(), 3u);
  const auto bearers = Children(PIT_WAP_SETTINGS, PIT_WAP_BEARER);
  ASSERT_EQ(bearers.size(), 8u);
  // Counts the matches so that the checks inside the loop cannot be skipped unnoticed when no
  // bearer has type 5.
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
  // A file left by an earlier run must not stand in for the one that WriteFile is to produce.
  std::filesystem::remove(file);
  engine->WriteFile(TSL_ENG_ITEM_ADVANCED_FUNCTIONS, BSTR(Utf8ToUtf16(file)));

  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  ASSERT_EQ(Read(), S_OK);
  // Only the bookmarks end up empty. For the other three parts it is enough that they differ now:
  // this proves that the equality at the end comes from the write and not from an erase that did
  // nothing.
  EXPECT_TRUE(Children(PIT_WAP_BOOKMARKS, PIT_WAP_BOOKMARK).empty());
  EXPECT_NE(Lines(PIT_WAP_SETTINGS), before[0]);
  EXPECT_NE(Lines(PIT_GPRS_SETTING_GROUPS), before[2]);
  EXPECT_NE(Lines(PIT_BT_SETTINGS), before[3]);

  // Discards the tree in memory, so the write can take its values from the file alone.
  engine->ReplaceMemory();
  engine->ReadFile(TSL_ENG_ITEM_ADVANCED_FUNCTIONS, BSTR(Utf8ToUtf16(file)));
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  // PhoneLines reads all selected parts from the phone, and the three Lines calls after it use
  // that same read. This call therefore has to come first.
  EXPECT_EQ(PhoneLines(PIT_WAP_SETTINGS), before[0]);
  EXPECT_EQ(Lines(PIT_WAP_BOOKMARKS), before[1]);
  EXPECT_EQ(Lines(PIT_GPRS_SETTING_GROUPS), before[2]);
  EXPECT_EQ(Lines(PIT_BT_SETTINGS), before[3]);
}


// The active group after a write: the backup's own when that group was written whole, else the
// first group written whole; with none written whole the phone keeps its own.
TEST_F(AdvancedTest, TheActiveGroupFollowsTheGroupsWrittenWhole) {
  struct Case {
    const char* name;
    LONG storeBearerFailures;  // of WapService.StoreBearer, from the first bearer of group 0 on
    LONG backupActive;
    LONG expected;
    // Whether SetActiveGroup is expected to be called. The value read back cannot tell: in the
    // second case group 1 is chosen by the engine, in the third the phone simply still has its own
    // 1.
    bool activeSet;
  } cases[] = {
      {"all written", 0, 2, 2, true},
      {"the backup's group failed", 1, 0, 1, true},
      {"every bearer failed", QCLSIM_ALWAYS, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttachJson(DemoImage());
    Select(TSL_ENG_ITEM_WAP_SETTINGS);
    ASSERT_EQ(Read(), S_OK);
    SetValue(Part(PIT_WAP_SETTINGS), PIT_WAP_ACTIVE_GROUP, c.backupActive);
    // One failure hits the first bearer of group 0, so group 0 is not whole and group 1 becomes
    // the first whole one. With QCLSIM_ALWAYS no group is whole.
    if (c.storeBearerFailures != 0) SetFault("WapService.StoreBearer", E_FAIL, 7, c.storeBearerFailures);
    // Call counts run on across the cases, so each check works with the difference from a count
    // taken just before.
    const LONG setsBefore = CallCount("WapService.SetActiveGroup");
    events.Take();
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Failures().empty(), c.storeBearerFailures == 0);
    EXPECT_EQ(CallCount("WapService.SetActiveGroup") - setsBefore, c.activeSet ? 1 : 0);
    // The lasting fault of the third case must not reach beyond its own write.
    control->ClearFaults();
    EXPECT_EQ(PhoneActiveGroup(), c.expected);
    Remove();
  }
}

// A model without a bearer type writes neither the groups nor the bearers of that type, and
// counts those bearers written.
TEST_F(AdvancedTest, BearerTypesTheModelLacksAreNotWritten) {
  Json image = DemoImage();
  image["identity"]["productCode"] = "RH-10";  // types 0, 1 and 2
  AttachJson(image);
  Select(TSL_ENG_ITEM_WAP_SETTINGS);
  ASSERT_EQ(Read(), S_OK);
  const LONG groupsBefore = CallCount("WapService.StoreSettingGroup");
  const LONG bearersBefore = CallCount("WapService.StoreBearer");
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  // Group 0 has bearer type 3; of the eight bearers, types 0, 1 and 2 are five.
  EXPECT_EQ(CallCount("WapService.StoreSettingGroup") - groupsBefore, 2);
  EXPECT_EQ(CallCount("WapService.StoreBearer") - bearersBefore, 5);
  // The three bearers that were never sent carry the same status as the five stored ones, so the
  // status alone does not show what reached the phone.
  for (const CObjectPhoneItem* bearer : Children(PIT_WAP_SETTINGS, PIT_WAP_BEARER))
    EXPECT_EQ(bearer->GetStatus(), ITEM_WRITTEN);
}

// Group numbers are 8-bit: a phone that answers all 256 ends the walk instead of wrapping.
TEST_F(AdvancedTest, AGroupWalkEndsAfterTheLastEightBitNumber) {
  Json image = DemoImage();
  Json& groups = image["wap"]["groups"];
  while (groups.size() < 256) groups.push_back({{"name", "G" + std::to_string(groups.size())}, {"bearerType", 1}});
  AttachJson(image);
  Select(TSL_ENG_ITEM_WAP_SETTINGS);
  const LONG before = CallCount("WapService.GetSettingGroup");
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Children(PIT_WAP_SETTINGS, PIT_WAP_SETTING_GROUP).size(), 256u);
  // 256 groups take exactly 256 calls, numbers 0 to 255. There is no further call to look for an
  // end, because the next number would be 0 again in eight bits.
  EXPECT_EQ(CallCount("WapService.GetSettingGroup") - before, 256);
  ASSERT_EQ(Erase(), S_OK);
  // The count still starts before the read: 256 calls for the read and 256 more for the erase's
  // own walk.
  EXPECT_EQ(CallCount("WapService.GetSettingGroup") - before, 512);
}

// A backup with more groups than the phone has: what has no place is reported, not dropped.
TEST_F(AdvancedTest, GroupsThePhoneHasNoPlaceForAreReported) {
  Json image = DemoImage();
  // The demo has two GPRS groups, so this makes three, matching the three WAP groups.
  image["gprs"]["groups"].push_back({{"setName", "Third"}});
  AttachJson(image);
  Select(TSL_ENG_ITEM_ADVANCED_FUNCTIONS);
  ASSERT_EQ(Read(), S_OK);
  // Memory keeps three groups of each sort while the second phone has two. Group 2 then has no
  // place on either side, which gives one failure for WAP and one for GPRS, in that order.
  image["wap"]["groups"].erase(2);
  image["gprs"]["groups"].erase(2);
  Remove();
  AttachJson(image);
  ASSERT_EQ(Write(), S_OK);
  const std::vector<std::string> failures = Failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find(std::to_string(TSL_ENG_ITEM_WAP_SETTINGS)), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find(std::to_string(TSL_ENG_ITEM_GPRS_SETTING_GROUPS)), std::string::npos) << failures[1];
}

TEST_F(AdvancedTest, ABookmarkThatCannotBeDeletedEndsTheEraseReported) {
  AttachJson(DemoImage());
  Select(TSL_ENG_ITEM_WAP_BOOKMARKS);
  // The demo has four bookmarks, but the call count below rises by one only: the erase stops at
  // the first failure instead of trying the other three.
  SetFault("WapBookmarks.DeleteBookmark", E_FAIL, 7);
  const LONG before = CallCount("WapBookmarks.DeleteBookmark");
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Failures().size(), 1u);
  EXPECT_EQ(CallCount("WapBookmarks.DeleteBookmark") - before, 1);
}

// A list longer than the read's bound: the read says what it left, and the erase, bounded by
// the identifiers a phone can give, leaves nothing.
TEST_F(AdvancedTest, ABookmarkListPastTheReadBoundIsReadInPartSaidSoAndErasedWhole) {
  Json image = DemoImage();
  Json& bookmarks = image["wap"]["bookmarks"] = Json::array();
  // Ten more than the 32000 the read accepts, so the read is cut and the erase has to go beyond
  // what was read.
  for (int id = 1; id <= 32010; ++id) bookmarks.push_back({{"id", id}, {"title", "b"}, {"url", "u"}, {"status", 0}});
  AttachJson(image);
  Select(TSL_ENG_ITEM_WAP_BOOKMARKS);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Children(PIT_WAP_BOOKMARKS, PIT_WAP_BOOKMARK).size(), 32000u);
  // One report for the whole list, not one for each of the ten bookmarks left out.
  EXPECT_EQ(Failures(), (std::vector<std::string>{"ComError(" + std::to_string(DISP_E_BADINDEX) + ",620)"}));
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Children(PIT_WAP_BOOKMARKS, PIT_WAP_BOOKMARK).size(), 0u);
}

TEST_F(AdvancedTest, BookmarksAreReAddedWithIdentifiersThePhoneGives) {
  AttachJson(DemoImage());
  Select(TSL_ENG_ITEM_WAP_BOOKMARKS);
  ASSERT_EQ(Read(), S_OK);
  // Ids the phone does not hold: the phone numbers the bookmarks itself.
  for (const CObjectPhoneItem* bookmark : Children(PIT_WAP_BOOKMARKS, PIT_WAP_BOOKMARK))
    SetValue(*bookmark, PIT_WAP_BOOKMARK_ID, 900);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  ASSERT_EQ(Read(), S_OK);
  std::vector<LONG> ids;
  for (const CObjectPhoneItem* bookmark : Children(PIT_WAP_BOOKMARKS, PIT_WAP_BOOKMARK))
    ids.push_back(Value(*bookmark, PIT_WAP_BOOKMARK_ID));
  // Four identifiers and none of them 900: the write replaced the old bookmarks instead of adding
  // to them, and the phone chose the numbers.
  EXPECT_EQ(ids, (std::vector<LONG>{1, 2, 3, 4}));
}

TEST_F(AdvancedTest, TenOfTwelveGprsGroupsAreReadAndActiveSetValuesAboveFourBecomeZero) {
  Json image = DemoImage();
  Json& groups = image["gprs"]["groups"];
  while (groups.size() < 12) groups.push_back({{"setName", "S" + std::to_string(groups.size())}});
  AttachJson(image);
  Select(TSL_ENG_ITEM_GPRS_SETTING_GROUPS);
  ASSERT_EQ(Read(), S_OK);
  const auto read = Children(PIT_GPRS_SETTING_GROUPS, PIT_GPRS_SETTING_GROUP);
  ASSERT_EQ(read.size(), 10u);
  // The low 8 bits, and 0 for any number above 4: 7 -> 0, 260 -> 4, 3 -> 3.
  SetValue(*read[0], PIT_GPRS_SG_ACTIVE_SET_VALUE, 7);
  SetValue(*read[1], PIT_GPRS_SG_ACTIVE_SET_VALUE, 260);
  SetValue(*read[2], PIT_GPRS_SG_ACTIVE_SET_VALUE, 3);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  // The values are checked on a new read, since the memory that was written still holds 7 and 260.
  ASSERT_EQ(Read(), S_OK);
  const auto written = Children(PIT_GPRS_SETTING_GROUPS, PIT_GPRS_SETTING_GROUP);
  ASSERT_EQ(written.size(), 10u);
  EXPECT_EQ(Value(*written[0], PIT_GPRS_SG_ACTIVE_SET_VALUE), 0);
  EXPECT_EQ(Value(*written[1], PIT_GPRS_SG_ACTIVE_SET_VALUE), 4);
  EXPECT_EQ(Value(*written[2], PIT_GPRS_SG_ACTIVE_SET_VALUE), 3);
}

// A cancel during the GPRS settle pause ends the task at once, not after the pauses.
TEST_F(AdvancedTest, ACancelWakesTheGprsPause) {
  // Lifts the fixture's one-millisecond cap so that the two-second pauses really happen; TearDown
  // removes the variable again.
  setenv("TSL_PHONE_WAIT_MAX_MS", "10000", 1);
  Json image = DemoImage();
  Json& groups = image["gprs"]["groups"];
  while (groups.size() < 5) groups.push_back({{"setName", "S"}});
  AttachJson(image);
  Select(TSL_ENG_ITEM_GPRS_SETTING_GROUPS);
  const LONG before = CallCount("GprsService.StoreGroup");
  using Clock = std::chrono::steady_clock;
  // Written by the canceller before it asks for the cancel and read only after the join, so it
  // needs no lock.
  Clock::time_point cancelled;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cancelled = Clock::now();
    engine->RequestCancel();
  });
  EXPECT_EQ(Erase(), E_ABORT);
  // Taken before the join, so that waiting for the thread does not count as time the cancel took.
  const auto ended = Clock::now();
  canceller.join();
  EXPECT_LT(ended - cancelled, std::chrono::seconds(1));
  // The erase did not run through its five pauses of two seconds.
  EXPECT_LT(CallCount("GprsService.StoreGroup") - before, 5);
}

TEST_F(AdvancedTest, ValueFailuresOfBluetoothAreHeardAndOnlyReadValuesKept) {
  struct Case {
    const char* name;
    bool hasDeviceName;
    const char* fault;
    std::vector<int> values;
    // A phone without a device name is no failure, the value is just absent. A value that exists
    // but cannot be read is left out too, yet gives one event.
    std::size_t failures;
  } cases[] = {
      {"all three", true, nullptr, {PIT_BT_ACTIVATION_STATE, PIT_BT_VISIBILITY_STATE, PIT_BT_DEVICE_NAME}, 0},
      {"no device name on the phone", false, nullptr, {PIT_BT_ACTIVATION_STATE, PIT_BT_VISIBILITY_STATE}, 0},
      {"visibility unreadable", true, "BluetoothSetting.GetVisibility", {PIT_BT_ACTIVATION_STATE, PIT_BT_DEVICE_NAME}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json image = DemoImage();
    image["bluetooth"]["hasDeviceName"] = c.hasDeviceName;
    AttachJson(image);
    Select(TSL_ENG_ITEM_BLUETOOTH_SETTINGS);
    // Set after the attach and the selection, so that the read is the task that meets it.
    if (c.fault) SetFault(c.fault, E_FAIL, 7);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Failures().size(), c.failures);
    std::vector<int> values;
    for (std::size_t i = 0; i < Part(PIT_BT_SETTINGS).GetChildCount(); ++i) values.push_back(Part(PIT_BT_SETTINGS).GetChild(i)->GetPit());
    EXPECT_EQ(values, c.values);
    control->ClearFaults();
    Remove();
  }
}

TEST_F(AdvancedTest, TheLegacyPhoneAnswersForWapAndGprs) {
  // The image is attached directly instead of through AttachJson, so the events of the attach are
  // dropped by hand on the next line.
  Attach(CopyImage("legacy.json"));
  events.Take();
  Select(TSL_ENG_ITEM_ADVANCED_FUNCTIONS);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Failures(), std::vector<std::string>{});
  EXPECT_EQ(Children(PIT_WAP_SETTINGS, PIT_WAP_SETTING_GROUP).size(), 2u);
  EXPECT_EQ(Children(PIT_WAP_SETTINGS, PIT_WAP_BEARER).size(), 2u);
  EXPECT_EQ(Children(PIT_GPRS_SETTING_GROUPS, PIT_GPRS_SETTING_GROUP).size(), 1u);
}

}  // namespace

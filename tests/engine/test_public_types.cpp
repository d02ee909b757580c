/*
 * Compares the type library description in kLibrary with the constants of the public header: the
 * item enumeration, the order and dispatch identifiers of the interface methods, and the
 * identifiers themselves. Interfaces are looked up by name through Find, while enumerations and
 * methods are reached by position, so their order in the tables is part of what is checked. No
 * engine is created; the tests only read constants.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tsleng/tsleng.h"

namespace {

using namespace tsleng::typelib;

// Returns a reference into kLibrary. An unknown name throws, which fails the calling test with
// that name as the message.
const Interface& Find(const char* name) {
  for (const Interface& i : kLibrary.interfaces) {
    if (std::string(i.name) == name) return i;
  }
  throw std::runtime_error(name);
}

TEST(PublicTypesTest, EngineItemsAreFortyNineFromZeroTo780) {
  const Enumeration& items = kLibrary.enumerations[3];
  ASSERT_STREQ(items.name, "TSLEngItem");
  EXPECT_EQ(items.members.size(), 49u);
  // The set drops equal values and keeps the rest sorted. A size of 49 therefore means that no two
  // members share a value, and its two ends are the lowest and the highest.
  std::set<LONG> values;
  for (const EnumMember& m : items.members) values.insert(m.value);
  EXPECT_EQ(values.size(), 49u);
  EXPECT_EQ(*values.begin(), TSL_ENG_ITEM_PHONE);
  EXPECT_EQ(*values.rbegin(), TSL_ENG_ITEM_FM_RADIO_SETTINGS);
  EXPECT_EQ(items.uuid, &GUID_TSLEngItem);
  EXPECT_EQ(kLibrary.enumerations[1].uuid, nullptr);  // MediaType has no identifier
}

TEST(PublicTypesTest, DispatchIdentifiersFollowTheVtableWithSharedClockId) {
  const Interface& engine = Find("ITSLEngine");
  ASSERT_EQ(engine.methods.size(), 15u);
  // Counted from 0, methods 12 and 13 are the getter and the setter of one property and share
  // identifier 13, which is why fifteen methods end at 14.
  const LONG expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13, 14};
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(engine.methods[i].dispId, expected[i]) << engine.methods[i].name;
  EXPECT_EQ(engine.methods[12].invoke, Invoke::PropertyGet);
  EXPECT_EQ(engine.methods[13].invoke, Invoke::PropertyPut);
  EXPECT_STREQ(engine.methods[14].params[1].direction, "out, retval");
  EXPECT_TRUE(engine.oleAutomation);
  EXPECT_EQ(Find("ITSLEngineNotify").methods.size(), 7u);
  EXPECT_EQ(*engine.iid, IID_ITSLEngine);
}

TEST(PublicTypesTest, IdentifiersAreDistinct) {
  // Equal strings would fall together in the set, so six entries left of six means that no
  // identifier is used twice.
  const std::set<std::string> ids = {
      tsl::com::GuidToString(LIBID_QuendaTesselEngine), tsl::com::GuidToString(CLSID_TSLEngine),
      tsl::com::GuidToString(IID_ITSLEngine),           tsl::com::GuidToString(IID_ITSLEngineNotify),
      tsl::com::GuidToString(GUID_TSLEngState),         tsl::com::GuidToString(GUID_TSLEngItem)};
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_STREQ(kTSLEngineProgId, "Quenda.TSLEngine.1");
  EXPECT_STREQ(kTSLEngineVersionIndependentProgId, "Quenda.TSLEngine");
}

}  // namespace

/*
 * Checks how registry values under a model's key decide which items and features the engine
 * supports, and how a failed registry call carries its result. The model tests import registry
 * text or the shipped table into a scoped registry, then ask the catalogue, filled by LoadSupport,
 * or a task context, usually named by SetPhoneModel. The tables are also compared with
 * kProductCodes, so a product code without a complete key, or a legacy one absent from the public
 * list, fails here. The last test works on CRegistry directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>


#include "Fixtures.h"
#include "engine/EngineItemCollection.h"
#include "taskapi/ProductCodes.h"
#include "taskapi/Registry.h"
#include "taskapi/RegistryException.h"
#include "tsleng/TSLEngineGenerations.h"

namespace {

using enginetest::FakeHost;
using enginetest::kSupportKey;
using enginetest::ScopedRegistry;

class NoListener final : public IEngineItemListener {
 public:
  void OnMemoryItemFound(int, int, int) override {}
  void OnSupportedItemFound(int, int, int) override {}
};

// Member order matters: catalogue takes the address of listener and ctx that of host, so both must
// be built before their users and destroyed after them. The registry comes first and so outlives
// the rest.
class ModelConfigTest : public ::testing::Test {
 protected:
  ScopedRegistry registry;
  NoListener listener;
  CEngineItemCollection catalogue{&listener};
  FakeHost host;
  CTaskContext ctx{TASK_READ, &host, nullptr};
};

TEST_F(ModelConfigTest, LoadSupportKeepsExactlyTheNonzeroItems) {
  registry.Import("[" + kSupportKey + "\\RM-9]\n\"0\"=dword:00000001\n\"100\"=dword:00000001\n"
                  "\"105\"=dword:00000007\n\"150\"=dword:00000000\n\"200\"=dword:00000001\n");
  EXPECT_FALSE(catalogue.LoadSupport("RM-9"));  // most values are missing
  // The false result does not undo what was loaded. Item 105 counts as supported with the value 7,
  // while 150, stored as 0, answers like 110, which has no value.
  for (int id : {0, 100, 105, 200}) EXPECT_TRUE(catalogue.IsSupported(id)) << id;
  for (int id : {110, 150, 220, 300, 780}) EXPECT_FALSE(catalogue.IsSupported(id)) << id;
}

TEST_F(ModelConfigTest, AMissingModelKeyLeavesNothingSupported) {
  registry.Import("[" + kSupportKey + "\\RM-9]\n\"0\"=dword:00000001\n");
  EXPECT_FALSE(catalogue.LoadSupport("RM-10"));
  EXPECT_FALSE(catalogue.IsSupported(0));
  EXPECT_FALSE(catalogue.LoadSupport(""));
  EXPECT_FALSE(catalogue.IsSupported(0));
  // After two failed loads nothing is supported; ResetAll turns even 780 on again, so it means
  // "everything supported", not "nothing loaded".
  catalogue.ResetAll();
  EXPECT_TRUE(catalogue.IsSupported(780));
}

TEST_F(ModelConfigTest, WapBearersAreBitsOfTheModelValue) {
  // 5 is binary 101, so bearers 0 and 2 are on and 1 and 3 off; 32 wraps to bit 0 and 33 to bit 1.
  // UsesQclCal holds 2 to show that the flag need not be exactly 1.
  registry.Import("[" + kSupportKey + "\\RM-9]\n\"WAPBearers\"=dword:00000005\n\"UsesQclCal\"=dword:00000002\n");
  ctx.SetPhoneModel("RM-9");
  EXPECT_TRUE(ctx.IsWapBearerEnabled(0));
  EXPECT_FALSE(ctx.IsWapBearerEnabled(1));
  EXPECT_TRUE(ctx.IsWapBearerEnabled(2));
  EXPECT_FALSE(ctx.IsWapBearerEnabled(3));
  EXPECT_TRUE(ctx.IsWapBearerEnabled(32));  // the bit number is taken modulo 32
  EXPECT_FALSE(ctx.IsWapBearerEnabled(33));
  EXPECT_TRUE(ctx.UsesQclCalendar());
}

TEST_F(ModelConfigTest, MissingModelOrValueAnswersFalseWithoutAnyReport) {
  registry.Import("[" + kSupportKey + "\\RM-9]\n\"0\"=dword:00000001\n");
  ctx.SetPhoneModel("RM-9");
  EXPECT_FALSE(ctx.UsesQclCalendar());
  EXPECT_FALSE(ctx.IsWapBearerEnabled(0));
  ctx.SetPhoneModel("RM-10");
  EXPECT_FALSE(ctx.UsesQclCalendar());
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ModelConfigTest, WithoutAnEngineTheModelIsTheEmptyProductCode) {
  registry.Import("[" + kSupportKey + "]\n\"UsesQclCal\"=dword:00000001\n");
  CTaskContext lone(TASK_WRITE, nullptr, nullptr);
  EXPECT_TRUE(lone.UsesQclCalendar());  // "<support key>\\" is the support key itself
}

// The shipped model table: every product code has a complete key, legacy models support less.
TEST_F(ModelConfigTest, DefaultModelTableCoversEveryProductCode) {
  registry.ImportFile(TSL_MODELS_REG);
  for (const ProductCodeEntry& entry : kProductCodes) {
    EXPECT_TRUE(catalogue.LoadSupport(entry.productCode)) << entry.productCode;
    CTaskContext model(TASK_READ, nullptr, nullptr);
    model.SetPhoneModel(entry.productCode);
    if (model.IsLegacyModel()) {
      EXPECT_FALSE(catalogue.IsSupported(560)) << entry.productCode;  // no voice memo access
      EXPECT_FALSE(catalogue.IsSupported(490)) << entry.productCode;
    }
  }
  EXPECT_TRUE(catalogue.LoadSupport("RM-2040"));
  for (int id : {0, 150, 255, 490, 560, 640, 670, 780}) EXPECT_TRUE(catalogue.IsSupported(id)) << id;
  ctx.SetPhoneModel("RM-2040");
  EXPECT_TRUE(ctx.UsesQclCalendar());
  EXPECT_TRUE(ctx.IsWapBearerEnabled(3));
}

// Clients tell the first generation by the public list: it must name exactly the models the
// engine reaches through the legacy interfaces.
TEST_F(ModelConfigTest, ThePublicFirstGenerationListIsTheEnginesLegacyModels) {
  for (const ProductCodeEntry& entry : kProductCodes) {
    CTaskContext model(TASK_READ, nullptr, nullptr);
    model.SetPhoneModel(entry.productCode);
    EXPECT_EQ(tsleng::IsFirstGeneration(entry.productCode), model.IsLegacyModel()) << entry.productCode;
  }
  // The loop above looks up known product codes only. Comparing the sizes also catches a list
  // entry that is no product code, or one listed twice.
  EXPECT_EQ(std::size(tsleng::kFirstGenerationProductCodes),
            static_cast<std::size_t>(std::count_if(kProductCodes.begin(), kProductCodes.end(), [](const auto& e) {
              return (e.traits & kModelLegacy) != 0;
            })));
}

}  // namespace

namespace {

TEST(RegistryTest, FailuresKeepTheirResultAndThrowIt) {
  ScopedRegistry registry;
  CRegistry key;
  try {
    key.Open(HKEY_LOCAL_MACHINE, "Software\\Nowhere", 0, KEY_QUERY_VALUE);
    // Without this a call that did not throw would skip the catch block and pass.
    ADD_FAILURE() << "opened a missing key";
  } catch (const CRegistryException& e) {
    EXPECT_EQ(e.errorCode, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // Eight bytes leave room for seven characters and the terminator, hence "The sys".
    char text[8];
    EXPECT_TRUE(e.GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "The sys");  // cut to the buffer, terminated
  }
  EXPECT_EQ(key.GetLastResult(), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  key.Close();  // not open: only the result is cleared
  EXPECT_EQ(key.GetLastResult(), 0);
  // The cast selects the string overload; a null destination is answered with false.
  EXPECT_FALSE(CRegistryException(0x7FFF0001).GetErrorMessage(static_cast<std::string*>(nullptr)));
}

}  // namespace

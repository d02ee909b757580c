// The simulated WAP, GPRS and Bluetooth services: what the engine relies on beyond plain values.
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "qcl/QclBluetooth.h"
#include "qcl/QclGprs.h"
#include "qcl/QclWap.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

// Asks only that a call is refused, whatever its failure code.
#define EXPECT_FAILED(call) EXPECT_TRUE(FAILED(call))

std::u16string DestOf(IQclWapBearerType14& bearer) {
  BSTR text;
  EXPECT_EQ(bearer.GetDestAddress(&text), S_OK);
  return text.str();
}

// Bearers are those of the group last fetched or stored, through the detail interface of
// their own type only.
TEST_F(SimTest, BearersBelongToTheLastGroupAndAnswerTheirOwnDetailInterface) {
  AttachImage(WriteImage("wap.json", DemoImage()));
  const ComPtr<IQclWapService> wap = Create<IQclWapService>(CLSID_QclWapService);
  ComPtr<IQclWapBearer> bearer;
  EXPECT_FAILED(wap->GetBearer(0, 1, &bearer));  // no group yet
  ComPtr<IQclWapSettingGroup> group;
  ASSERT_EQ(wap->GetSettingGroup(1, &group), S_OK);
  ASSERT_EQ(wap->GetBearer(0, 1, &bearer), S_OK);
  ComPtr<IQclWapBearerType14> detail = bearer.As<IQclWapBearerType14>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(DestOf(*detail), u"+4681234000");
  // The bearer is of type 14, so the detail interfaces of the other types have to stay out of
  // reach.
  EXPECT_FALSE(bearer.As<IQclWapBearerType3>());
  EXPECT_FALSE(bearer.As<IQclWapBearerType0>());
  EXPECT_FAILED(wap->GetBearer(1, 3, &bearer));  // group 1 has no such combination

  // Storing group 0 makes its bearers the ones reached; its type-5 bearer has no values.
  ASSERT_EQ(wap->GetSettingGroup(0, &group), S_OK);
  ComPtr<IQclWapSettingGroup> other;
  // Fetching group 2 makes it the last group, so the bearer read after the store is reached
  // through the store and not through the earlier fetch of group 0.
  ASSERT_EQ(wap->GetSettingGroup(2, &other), S_OK);
  ASSERT_EQ(wap->StoreSettingGroup(0, 3, group.Get()), S_OK);
  ASSERT_EQ(wap->GetBearer(1, 5, &bearer), S_OK);
  // Each query is reduced to a yes or no before the loop body runs, so one check covers all four
  // detail interfaces.
  for (bool answers : {bool(bearer.As<IQclWapBearerType0>()), bool(bearer.As<IQclWapBearerType14>()),
                       bool(bearer.As<IQclWapBearerType2>()), bool(bearer.As<IQclWapBearerType3>())})
    EXPECT_FALSE(answers);
  // Group 0 exists, so it is the second argument that is refused: 3 was accepted above and 6 is
  // not.
  EXPECT_FAILED(wap->StoreSettingGroup(0, 6, group.Get()));
  EXPECT_FAILED(wap->StoreSettingGroup(3, 1, group.Get()));  // the phone has three groups
  // Groups count from 0, so with three of them index 3 is one past the last.
  EXPECT_FAILED(wap->SetActiveGroup(3));
}

// Deleting bookmark 2 leaves a gap in the identifiers. A bookmark added with identifier -1 has to
// fill that gap, yet it stands at the end of the list: position 3 holds it, with identifier 2, and
// position 4 is empty.
TEST_F(SimTest, AnAddedBookmarkGetsTheLowestFreeIdentifier) {
  AttachImage(WriteImage("bookmarks.json", DemoImage()));
  const ComPtr<IQclWapBookmarks> list = Service<IQclWapBookmarks>(CLSID_QclWapService);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->DeleteBookmark(2), S_OK);
  // The second delete has to fail, which shows that the first one freed the identifier and that no
  // other bookmark moved into it.
  EXPECT_FAILED(list->DeleteBookmark(2));
  const ComPtr<IQclWapBookmark> added = Create<IQclWapBookmark>(CLSID_QclWapBookmark);
  ASSERT_EQ(added->SetId(-1), S_OK);
  ASSERT_EQ(list->AddBookmark(added.Get()), S_OK);
  ComPtr<IQclWapBookmark> last;
  ASSERT_EQ(list->GetBookmark(3, &last), S_OK);
  SHORT id = 0;
  ASSERT_EQ(last->GetId(&id), S_OK);
  EXPECT_EQ(id, 2);
  EXPECT_FAILED(list->GetBookmark(4, &last));
}

// One setting object gets a new visibility and a new activation but is stored under the visibility
// only. Read back, the visibility is 2 while the activation is still on, so the store took the one
// value it was asked for and dropped the other.
TEST_F(SimTest, ABluetoothSettingStoresOnlyItsOwnValue) {
  Json image = DemoImage();
  // A phone without a device name has to refuse that one setting, while the others can still be
  // read.
  image["bluetooth"]["hasDeviceName"] = false;
  AttachImage(WriteImage("bluetooth.json", image));
  const ComPtr<IQclBluetoothService> bluetooth = Create<IQclBluetoothService>(CLSID_QclBluetoothService);
  ComPtr<IQclBluetoothSetting> setting;
  EXPECT_FAILED(bluetooth->GetSetting(QCL_BT_DEVICE_NAME, &setting));
  ASSERT_EQ(bluetooth->GetSetting(QCL_BT_VISIBILITY, &setting), S_OK);
  ASSERT_EQ(setting->SetVisibility(2), S_OK);
  ASSERT_EQ(setting->SetActivation(VARIANT_FALSE), S_OK);
  ASSERT_EQ(bluetooth->StoreSetting(QCL_BT_VISIBILITY, setting.Get()), S_OK);
  ASSERT_EQ(bluetooth->GetSetting(QCL_BT_ACTIVATION, &setting), S_OK);
  // Both variables start with values other than the expected ones, so a getter that wrote nothing
  // would be noticed.
  VARIANT_BOOL active = VARIANT_FALSE;
  LONG visibility = 0;
  ASSERT_EQ(setting->GetActivation(&active), S_OK);
  ASSERT_EQ(setting->GetVisibility(&visibility), S_OK);
  EXPECT_EQ(active, VARIANT_TRUE);
  EXPECT_EQ(visibility, 2);
}

// Each case spoils one thing in the demo image. The attach has to fail with the invalid-data code,
// and the error text has to contain the path of the spoiled value.
TEST_F(SimTest, AdvancedSectionsRefuseWhatNoPhoneHolds) {
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. For the doubled
    // bearer the path ends in [3]: the copy is appended after the group's three bearers, and it is
    // the copy that gets reported.
    void (*change)(Json&);
    const char* field;
  } cases[] = {
      {"bearer type 6", [](Json& i) { i["wap"]["groups"][0]["bearers"][0]["type"] = 6; }, "wap.groups[0].bearers[0].type"},
      {"two bearers of one combination",
       [](Json& i) { i["wap"]["groups"][0]["bearers"].push_back(i["wap"]["groups"][0]["bearers"][0]); },
       "wap.groups[0].bearers[3]"},
      {"a bookmark id twice", [](Json& i) { i["wap"]["bookmarks"][1]["id"] = 1; }, "wap.bookmarks[1].id"},
      {"257 groups",
       [](Json& i) {
         while (i["wap"]["groups"].size() < 257) i["wap"]["groups"].push_back(Json::object());
       },
       "wap.groups"},
      {"an active set value of 256", [](Json& i) { i["gprs"]["groups"][0]["activeSetValue"] = 256; },
       "gprs.groups[0].activeSetValue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each case keeps the changes from adding up.
    Json image = DemoImage();
    c.change(image);
    control_->SetImagePath(BSTR(Utf8ToUtf16(WriteImage("refused.json", image))));
    // Attach is called directly, since AttachImage would take the expected refusal for a failure.
    EXPECT_EQ(control_->Attach(), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_NE(ErrorDescription().find(c.field), std::string::npos) << ErrorDescription();
  }
}

}  // namespace
}  // namespace qclsim_test

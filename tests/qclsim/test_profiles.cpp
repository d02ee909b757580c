// The profile service with its profile and caller-group mask objects, the phone service's legacy
// profile interface, and the settings service's flashlight flags on the simulated phone.
#include "SimFixture.h"
#include "platform/safearray.h"
#include "platform/variant.h"
#include "qcl/QclProfile.h"
#include "qcl/QclSettings.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

class Profiles : public SimTest {
 protected:
  std::string Attach(const Json& image) {
    const std::string path = WriteImage("profiles.json", image);
    AttachImage(path);
    return path;
  }
  ComPtr<IQclProfile> Read(LONG index) {
    ComPtr<IQclProfile> profile;
    EXPECT_EQ(Service<IQclProfileService>(CLSID_QclProfileService)->ReadProfile(index, &profile), S_OK) << index;
    return profile;
  }
  // The image as the phone saved it.
  Json Saved(const std::string& path) {
    EXPECT_EQ(control_->Flush(), S_OK);
    return ReadJson(path);
  }
};

VARIANT BoolArray(VARTYPE elements, std::initializer_list<LONG> values) {
  std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(elements, 0, static_cast<ULONG>(values.size()));
  LONG i = 0;
  for (const LONG v : values) {
    const SHORT flag = static_cast<SHORT>(v);
    EXPECT_EQ(SafeArrayPutElement(array.get(), &i, elements == VT_I4 ? static_cast<const void*>(&v) : &flag), S_OK);
    ++i;
  }
  VARIANT variant = VARIANT::Typed(VT_ARRAY | VT_BOOL);
  variant.parray = std::move(array);
  return variant;
}

// A profile object is a copy: its puts, and those of its mask object, reach the phone only
// through WriteProfile, at the profile's own index.
TEST_F(Profiles, AProfileIsACopyUntilWriteProfileStoresItAtItsIndex) {
  const std::string path = Attach(DemoImage());
  ComPtr<IQclProfile> profile = Read(6);
  BSTR name;
  ASSERT_EQ(profile->GetName(&name), S_OK);
  EXPECT_EQ(name.str(), u"Family only");
  ComPtr<IQclCallerGroupMask> mask;
  ASSERT_EQ(profile->GetCallerGroupMask(&mask), S_OK);
  SHORT value = 0;
  ASSERT_EQ(mask->GetMask(&value), S_OK);
  EXPECT_EQ(value, 5);

  ASSERT_EQ(mask->PutMask(9), S_OK);
  ASSERT_EQ(profile->PutRingingVolume(1), S_OK);
  ASSERT_EQ(profile->PutName(BSTR(u"Kids")), S_OK);
  SHORT phoneMask = 0;
  ComPtr<IQclCallerGroupMask> fresh;
  ASSERT_EQ(Read(6)->GetCallerGroupMask(&fresh), S_OK);
  ASSERT_EQ(fresh->GetMask(&phoneMask), S_OK);
  EXPECT_EQ(phoneMask, 5);  // only the copy changed

  ASSERT_EQ(Service<IQclProfileService>(CLSID_QclProfileService)->WriteProfile(profile.Get()), S_OK);
  mask.Reset();
  fresh.Reset();
  profile.Reset();
  const Json saved = Saved(path)["profiles"];
  ASSERT_EQ(saved.size(), 6u);
  EXPECT_EQ(saved[5], Json::parse(R"({"index": 6, "name": "Kids", "ringingOption": 0, "ringingTone": 10,
      "messageAlertTone": 1, "ringingVolume": 1, "keyToneVolume": 1, "vibra": false, "warningTones": true,
      "callerGroupMask": 9})"));
  EXPECT_EQ(saved[0], DemoImage()["profiles"][0]);
}

// The phone refuses what it would never give: each setter's range, flags other than -1 and 0,
// a profile object that is not its own, and an index without a profile.
TEST_F(Profiles, ValuesOutsideThePhonesRangesAreRefused) {
  Attach(DemoImage());
  ComPtr<IQclProfile> profile = Read(1);
  struct Case {
    const char* what;
    HRESULT hr;
  };
  ComPtr<IQclCallerGroupMask> mask;
  ASSERT_EQ(profile->GetCallerGroupMask(&mask), S_OK);
  const Case cases[] = {
      {"option 9", profile->PutRingingOption(9)},       {"volume 6", profile->PutRingingVolume(6)},
      {"volume -1", profile->PutRingingVolume(-1)},     {"key tones 6", profile->PutKeyToneVolume(6)},
      {"tone -666", profile->PutRingingTone(-666)},     {"alert -1", profile->PutMessageAlertTone(-1)},
      {"vibra 1", profile->PutVibra(1)},                {"warning 2", profile->PutWarningTones(2)},
      {"mask 256", mask->PutMask(256)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hr, E_INVALIDARG) << c.what;
  EXPECT_EQ(profile->PutRingingOption(8), S_OK);
  EXPECT_EQ(profile->PutVibra(VARIANT_TRUE), S_OK);

  auto service = Service<IQclProfileService>(CLSID_QclProfileService);
  ComPtr<IQclProfile> none;
  EXPECT_EQ(service->ReadProfile(7, &none), E_FAIL);
  EXPECT_FALSE(none);
  EXPECT_EQ(service->WriteProfile(nullptr), E_INVALIDARG);
}

// The legacy interface counts from 0 and ends with 7935 past the last profile; a gap answers an
// unknown index. Its setters take what its getters give; the profile service answers only
// current models, the legacy interface only legacy ones.
TEST_F(Profiles, TheLegacyInterfaceEnumeratesFromZeroAndEndsWith7935) {
  Json image = LegacyImage();
  image["profiles"].push_back({{"index", 7}, {"name", "Car"}, {"ringingVolume", 2}});
  const std::string path = Attach(image);
  auto profiles = Service<IQclLegacyPhone>(CLSID_QclPhoneService).As<IQclLegacyProfile>();
  ASSERT_TRUE(profiles);
  std::vector<std::pair<LONG, LONG>> answers;  // index, adapter error or name length
  for (LONG index = 0; index < 10; ++index) {
    LONG length = -1;
    BSTR name;
    if (SUCCEEDED(profiles->EnumProfile(index, &length, &name)))
      answers.emplace_back(index, length);
    else
      answers.emplace_back(index, -AdapterErrorOf(profiles));
  }
  EXPECT_EQ(answers, (std::vector<std::pair<LONG, LONG>>{{0, 6}, {1, 6}, {2, 7}, {3, 7}, {4, 6}, {5, -7702},
                                                         {6, -7702}, {7, 3}, {8, -7935}, {9, -7935}}));
  SHORT value = 0;
  ASSERT_EQ(profiles->GetRingingVolume(0, &value), S_OK);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(profiles->SetRingingVolume(0, 6), E_INVALIDARG);
  EXPECT_EQ(profiles->SetRingingOption(0, 9), E_INVALIDARG);
  EXPECT_EQ(profiles->SetCallerGroupMask(9, 3), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(profiles), QCL_ERROR_NO_SUCH_PROFILE);
  ASSERT_EQ(profiles->SetRingingOption(4, 8), S_OK);
  ASSERT_EQ(profiles->SetName(4, BSTR(u"Home")), S_OK);

  ComPtr<IQclProfile> current;
  EXPECT_EQ(Service<IQclProfileService>(CLSID_QclProfileService)->ReadProfile(1, &current), E_FAIL);
  profiles.Reset();
  const Json saved = Saved(path)["profiles"];
  EXPECT_EQ(saved[4]["ringingOption"], 8);
  EXPECT_EQ(saved[4]["name"], "Home");
  EXPECT_EQ(saved[0], LegacyImage()["profiles"][0]);

  ASSERT_EQ(control_->SwitchImage(BSTR(Utf8ToUtf16(WriteImage("current.json", DemoImage())))), S_OK);
  auto legacy = Service<IQclLegacyProfile>(CLSID_QclPhoneService);
  LONG length = 0;
  BSTR name;
  EXPECT_EQ(legacy->EnumProfile(0, &length, &name), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(legacy), QCLSIM_ERROR_NOT_SUPPORTED);
}

// The flashlight flags cross as VT_ARRAY | VT_BOOL of VARIANT_BOOL elements, as many as the
// phone has; an array of 32-bit elements under the same tag is refused.
TEST_F(Profiles, FlashlightFlagsAreAnArrayOfVariantBools) {
  const std::string path = Attach(DemoImage());
  auto service = Service<IQclSettingsService>(CLSID_QclSettingsService);
  VARIANT flags;
  ASSERT_EQ(service->GetFlashlightSettings(&flags), S_OK);
  ASSERT_EQ(flags.vt, VT_ARRAY | VT_BOOL);
  ASSERT_EQ(flags.parray->Vartype(), VT_BOOL);
  std::vector<SHORT> values;
  for (LONG i = 0; i < static_cast<LONG>(flags.parray->Count()); ++i) {
    SHORT v = 0;
    ASSERT_EQ(SafeArrayGetElement(flags.parray.get(), &i, &v), S_OK);
    values.push_back(v);
  }
  EXPECT_EQ(values, (std::vector<SHORT>{-1, 0, -1}));

  EXPECT_EQ(service->PutFlashlightSettings(BoolArray(VT_I4, {-1, -1, 0})), E_INVALIDARG);
  EXPECT_EQ(service->PutFlashlightSettings(BoolArray(VT_BOOL, {-1, -1})), E_INVALIDARG);
  EXPECT_EQ(service->PutFlashlightSettings(BoolArray(VT_BOOL, {-1, 1, 0})), E_INVALIDARG);
  ASSERT_EQ(service->PutFlashlightSettings(BoolArray(VT_BOOL, {0, -1, 0})), S_OK);
  service.Reset();
  EXPECT_EQ(Saved(path)["settings"]["flashlight"], Json::parse("[false, true, false]"));
}

}  // namespace
}  // namespace qclsim_test

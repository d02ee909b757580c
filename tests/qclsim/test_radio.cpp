// The simulated radio service: a copy of the phone's radio that LoadSettings fills and
// SaveSettings stores, a clear that empties the phone at once and leaves its sets, and channel
// indexes below 255.
#include <gtest/gtest.h>

#include <vector>

#include "SimFixture.h"
#include "qcl/QclRadio.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

class Radio : public SimTest {
 protected:
  std::string Attach(const Json& image) {
    const std::string path = WriteImage("radio.json", image);
    AttachImage(path);
    return path;
  }
  // The phone's radio as the image holds it now.
  Json OnPhone(const std::string& path) {
    EXPECT_EQ(control_->Flush(), S_OK);
    return ReadJson(path)["radio"];
  }
  static SHORT Count(HRESULT (IQclRadioService::*get)(SHORT*), IQclRadioService& radio) {
    SHORT count = -1;
    EXPECT_EQ((radio.*get)(&count), S_OK);
    return count;
  }
  static std::vector<SHORT> Positions(IQclRadioService& radio, SHORT number) {
    ComPtr<IQclRadioChannelSet> set;
    EXPECT_EQ(radio.GetChannelSet(number, &set), S_OK);
    SHORT count = 0;
    EXPECT_EQ(set->GetCount(&count), S_OK);
    std::vector<SHORT> positions(static_cast<std::size_t>(count));
    for (SHORT p = 0; p < count; ++p) EXPECT_EQ(set->GetChannel(p, &positions[static_cast<std::size_t>(p)]), S_OK);
    return positions;
  }
};

constexpr SHORT kEmpty = 255;

TEST_F(Radio, TheServiceWorksOnACopyThatOnlySaveSettingsStores) {
  const std::string path = Attach(DemoImage());
  const Json demo = DemoImage()["radio"];
  const ComPtr<IQclRadioService> radio = Create<IQclRadioService>(CLSID_QclRadioService);

  // Before the load the copy is the phone as a clear leaves it: its sets, every position empty.
  EXPECT_EQ(Count(&IQclRadioService::GetChannelCount, *radio), 0);
  EXPECT_EQ(Count(&IQclRadioService::GetChannelSetCount, *radio), 2);
  EXPECT_EQ(Positions(*radio, 0), std::vector<SHORT>(6, kEmpty));

  ASSERT_EQ(radio->LoadSettings(), S_OK);
  EXPECT_EQ(Count(&IQclRadioService::GetChannelCount, *radio), 4);
  EXPECT_EQ(Positions(*radio, 0), (std::vector<SHORT>{0, 1, 2, kEmpty, kEmpty, kEmpty}));
  ComPtr<IQclRadioChannel> channel;
  ASSERT_EQ(radio->GetChannel(1, &channel), S_OK);
  SHORT index = -1;
  ASSERT_EQ(channel->GetIndex(&index), S_OK);
  EXPECT_EQ(index, 1);
  float frequency = 0;
  ASSERT_EQ(channel->GetFrequency(&frequency), S_OK);
  EXPECT_EQ(frequency, 91.9f);
  ASSERT_EQ(channel->SetName(BSTR(u"Yle X3M")), S_OK);
  ComPtr<IQclRadioChannelSet> set;
  ASSERT_EQ(radio->GetChannelSet(1, &set), S_OK);
  ASSERT_EQ(set->SetChannel(1, 3), S_OK);
  EXPECT_EQ(OnPhone(path), demo);  // changes of the copy stay there

  ASSERT_EQ(radio->SaveSettings(), S_OK);
  Json saved = demo;
  saved["channels"][1]["name"] = "Yle X3M";
  saved["sets"][1]["positions"][1] = 3;
  EXPECT_EQ(OnPhone(path), saved);
  // A load replaces whatever the copy held.
  ASSERT_EQ(set->SetChannel(0, kEmpty), S_OK);
  ASSERT_EQ(radio->LoadSettings(), S_OK);
  EXPECT_EQ(Positions(*radio, 1), (std::vector<SHORT>{2, 3, kEmpty, kEmpty, kEmpty, kEmpty}));
}

TEST_F(Radio, AClearEmptiesThePhoneAtOnceAndLeavesItsSets) {
  const std::string path = Attach(DemoImage());
  const ComPtr<IQclRadioService> radio = Create<IQclRadioService>(CLSID_QclRadioService);
  ASSERT_EQ(radio->LoadSettings(), S_OK);
  ComPtr<IQclRadioChannel> kept;
  ASSERT_EQ(radio->GetChannel(0, &kept), S_OK);
  ASSERT_EQ(radio->ClearSettings(), S_OK);
  EXPECT_EQ(OnPhone(path), Json::parse(R"({"channels": [], "sets": [
      {"name": "Favourites", "positions": [255, 255, 255, 255, 255, 255]},
      {"name": "Car", "positions": [255, 255, 255, 255, 255, 255]}]})"));
  // The copy is cleared with it: its channels are gone, and so are their objects' channels.
  EXPECT_EQ(Count(&IQclRadioService::GetChannelCount, *radio), 0);
  EXPECT_EQ(Positions(*radio, 1), std::vector<SHORT>(6, kEmpty));
  BSTR name;
  EXPECT_EQ(kept->GetName(&name), E_INVALIDARG);
}

TEST_F(Radio, NewChannelsTakeTheLowestFreeIndexBelow255) {
  Json image = DemoImage();
  image["radio"]["channels"] = Json::array();
  for (int index = 0; index < 255; ++index)
    if (index != 1) image["radio"]["channels"].push_back({{"index", index}});
  const std::string path = Attach(image);
  const ComPtr<IQclRadioService> radio = Create<IQclRadioService>(CLSID_QclRadioService);
  ASSERT_EQ(radio->LoadSettings(), S_OK);
  EXPECT_EQ(Count(&IQclRadioService::GetChannelCount, *radio), 254);

  ComPtr<IQclRadioChannel> made;
  ASSERT_EQ(radio->CreateChannel(&made), S_OK);
  SHORT index = -1;
  ASSERT_EQ(made->GetIndex(&index), S_OK);
  EXPECT_EQ(index, 1);
  VARIANT_BOOL stereo = VARIANT_TRUE, rds = VARIANT_TRUE;
  ASSERT_EQ(made->GetStereo(&stereo), S_OK);
  ASSERT_EQ(made->GetRds(&rds), S_OK);
  EXPECT_EQ(stereo, VARIANT_FALSE);
  EXPECT_EQ(rds, VARIANT_FALSE);
  ASSERT_EQ(made->SetFrequency(98.96f), S_OK);

  // All 255 indexes taken: the phone is full.
  ComPtr<IQclRadioChannel> more;
  EXPECT_EQ(radio->CreateChannel(&more), E_FAIL);
  EXPECT_FALSE(more);

  // A set position takes a channel index or 255, within the set.
  ComPtr<IQclRadioChannelSet> set;
  ASSERT_EQ(radio->GetChannelSet(0, &set), S_OK);
  EXPECT_EQ(set->SetChannel(0, 256), E_INVALIDARG);
  EXPECT_EQ(set->SetChannel(6, 0), E_INVALIDARG);
  EXPECT_EQ(radio->GetChannelSet(2, &set), E_INVALIDARG);

  // The float goes into the image as the shortest decimal that reads back as the same float.
  ASSERT_EQ(radio->SaveSettings(), S_OK);
  const Json saved = OnPhone(path)["channels"];
  EXPECT_EQ(saved.back(), Json::parse(R"({"index": 1, "name": "", "frequency": 98.96, "stereo": false, "rds": false})"));
}

}  // namespace
}  // namespace qclsim_test

// The SMS settings of the simulated phone: the message service's SMS settings interface with its
// GSM and TDMA set objects, and the legacy message service's reply flags, sets and set count.
#include "SimFixture.h"
#include "qcl/QclMessage.h"
#include "qcl/QclMessages.h"
#include "qcl/QclSmsSettings.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

class SmsSettings : public SimTest {
 protected:
  std::string Attach(const Json& image) {
    const std::string path = WriteImage("sms.json", image);
    control_->Remove();
    AttachImage(path);
    return path;
  }
  static ComPtr<IQclSmsSettings> Sms() { return Service<IQclSmsSettings>(CLSID_QclMessageService); }
  template <class I>
  static ComPtr<I> Set(LONG kind, BYTE index) {
    ComPtr<IUnknown> set;
    EXPECT_EQ(Sms()->GetParameterSet(kind, index, &set), S_OK);
    return set ? set.As<I>() : ComPtr<I>();
  }
};

Json Phone(int networkType, const Json& sms) {
  Json image = DemoImage();
  image["connection"]["networkType"] = networkType;
  image["smsSettings"] = sms;
  return image;
}

TEST_F(SmsSettings, ASetIsACopyUntilPutParameterSetStoresItAndTheImageKeepsIt) {
  const std::string path = Attach(DemoImage());
  LONG flags[4] = {};
  ASSERT_EQ(Sms()->GetGeneralSettings(&flags[0], &flags[1], &flags[2], &flags[3]), S_OK);
  EXPECT_EQ(std::vector<LONG>(flags, flags + 4), (std::vector<LONG>{0, -1, 0, -1}));
  BYTE count = 0;
  ASSERT_EQ(Sms()->GetSetCount(&count), S_OK);
  EXPECT_EQ(count, 3);

  ComPtr<IQclSmsGsmSet> set = Set<IQclSmsGsmSet>(QCL_SMS_SET_GSM, 2);
  ASSERT_TRUE(set);
  BSTR name, center;
  BYTE protocol = 0;
  ASSERT_EQ(set->GetName(&name), S_OK);
  ASSERT_EQ(set->GetProtocolId(&protocol), S_OK);
  EXPECT_EQ(name.str(), u"E-mail");
  EXPECT_EQ(protocol, 50);
  ASSERT_EQ(set->PutServiceCenter(BSTR(u"+3585550")), S_OK);
  ASSERT_EQ(set->PutValidityPeriod(255), S_OK);
  EXPECT_EQ(set->PutValidityPeriod(256), E_INVALIDARG);  // a byte on the phone
  ASSERT_EQ(Set<IQclSmsGsmSet>(QCL_SMS_SET_GSM, 2)->GetServiceCenter(&center), S_OK);
  EXPECT_EQ(center.str(), u"+358405202000");  // only the copy changed

  // Stored under another index it changes that set; flags are -1 or 0.
  ASSERT_EQ(Sms()->PutParameterSet(QCL_SMS_SET_GSM, 3, set.Get()), S_OK);
  EXPECT_EQ(Sms()->PutGeneralSettings(-1, 0, 1, 0), E_INVALIDARG);
  ASSERT_EQ(Sms()->PutGeneralSettings(-1, 0, -1, 0), S_OK);
  set.Reset();
  ASSERT_EQ(control_->Flush(), S_OK);
  const Json saved = ReadJson(path)["smsSettings"];
  EXPECT_EQ(saved["gsmSets"][1], DemoImage()["smsSettings"]["gsmSets"][1]);
  EXPECT_EQ(saved["gsmSets"][2], (Json{{"name", "E-mail"}, {"destinationAddress", "+358405202999"},
                                       {"serviceCenter", "+3585550"}, {"protocolId", 50}, {"dataCoding", 0},
                                       {"validityPeriod", 255}}));
  EXPECT_EQ(saved["cellInfo"], true);
  EXPECT_EQ(saved["confirmationRequest"], true);
}

// The kinds follow the network; the indices are 1 .. the one count, and a set the image did not
// list reads as empty and joins the list once stored.
TEST_F(SmsSettings, KindsFollowTheNetworkAndIndicesRunFromOneToTheCount) {
  ComPtr<IUnknown> set;
  const auto get = [&](LONG kind, BYTE index) {
    set.Reset();
    return Sms()->GetParameterSet(kind, index, &set);
  };
  // A kind the network lacks is not supported (E_FAIL), a kind or index the phone does not know
  // a bad argument.
  const HRESULT unsupported = E_FAIL, badArgument = E_INVALIDARG;

  Attach(DemoImage());  // GSM
  EXPECT_EQ(get(QCL_SMS_SET_TDMA, 1), unsupported);
  EXPECT_EQ(get(QCL_SMS_SET_GSM, 0), badArgument);
  EXPECT_EQ(get(QCL_SMS_SET_GSM, 4), badArgument);
  EXPECT_EQ(get(2, 1), badArgument);
  EXPECT_FALSE(set);

  const std::string path = Attach(Phone(2, {{"setCount", 3}, {"tdmaSets", Json::array({{{"name", "Normal"}}})}}));
  EXPECT_EQ(get(QCL_SMS_SET_GSM, 1), unsupported);
  ComPtr<IQclSmsTdmaSet> third = Set<IQclSmsTdmaSet>(QCL_SMS_SET_TDMA, 3);
  ASSERT_TRUE(third);
  EXPECT_FALSE(Set<IUnknown>(QCL_SMS_SET_TDMA, 3).As<IQclSmsGsmSet>());  // a TDMA set is no GSM set
  BSTR name(u"x");
  LONG urgency = -1;
  ASSERT_EQ(third->GetName(&name), S_OK);
  ASSERT_EQ(third->GetUrgency(&urgency), S_OK);
  EXPECT_EQ(name.str(), u"");
  EXPECT_EQ(urgency, 0);
  ASSERT_EQ(third->PutUrgency(2), S_OK);
  EXPECT_EQ(third->PutAckRequest(-1), E_INVALIDARG);
  EXPECT_EQ(Sms()->PutParameterSet(QCL_SMS_SET_GSM, 3, third.Get()), unsupported);
  ASSERT_EQ(Sms()->PutParameterSet(QCL_SMS_SET_TDMA, 3, third.Get()), S_OK);
  third.Reset();
  ASSERT_EQ(control_->Flush(), S_OK);
  const Json saved = ReadJson(path)["smsSettings"];
  EXPECT_FALSE(saved.contains("cellInfo"));  // a TDMA phone has no general flags to write back
  ASSERT_EQ(saved["tdmaSets"].size(), 3u);
  EXPECT_EQ(saved["tdmaSets"][1]["name"], "");
  EXPECT_EQ(saved["tdmaSets"][2]["urgency"], 2);

  // A dual phone has both kinds under the one count.
  Attach(Phone(5, {{"setCount", 1}}));
  EXPECT_TRUE(Set<IQclSmsGsmSet>(QCL_SMS_SET_GSM, 1));
  EXPECT_TRUE(Set<IQclSmsTdmaSet>(QCL_SMS_SET_TDMA, 1));
}

// The legacy message service tells a count that may pass the sets it holds, and answers 7681
// past the last one.
TEST_F(SmsSettings, LegacyModelsAnswerThroughTheLegacyMessageServiceOnly) {
  Attach(LegacyImage());
  auto legacy = Create<IQclLegacyMessageService>(CLSID_QclLegacyMessageService);
  LONG confirmation = 0, reply = -1;
  ASSERT_EQ(legacy->GetReplySettings(&confirmation, &reply), S_OK);
  EXPECT_EQ(std::pair(confirmation, reply), std::pair(LONG{-1}, LONG{0}));
  LONG count = 0;
  ASSERT_EQ(legacy.As<IQclLegacySmsSetCount>()->GetSetCount(&count), S_OK);
  EXPECT_EQ(count, 3);

  BSTR name, center;
  BYTE protocol = 0, coding = 0, validity = 0;
  ASSERT_EQ(legacy->GetSmsSet(2, &name, &protocol, &coding, &validity, &center), S_OK);
  EXPECT_EQ(name.str(), u"Fax");
  EXPECT_EQ(center.str(), u"+35840770000");
  EXPECT_EQ(std::vector<int>({protocol, coding, validity}), (std::vector<int>{34, 0, 255}));
  LONG error = 0, last = 0;
  EXPECT_EQ(legacy->GetSmsSet(3, &name, &protocol, &coding, &validity, &center), E_FAIL);
  ASSERT_EQ(legacy->GetAdapterError(&error), S_OK);
  ASSERT_EQ(legacy.As<IQclLegacySmsSetCount>()->GetAdapterError(&last), S_OK);
  EXPECT_EQ(error, QCL_ERROR_SMS_NO_SUCH_SET);
  EXPECT_EQ(last, QCL_ERROR_SMS_NO_SUCH_SET);
  EXPECT_EQ(legacy->GetSmsSet(0, &name, &protocol, &coding, &validity, &center), E_INVALIDARG);

  // The current interface is refused on a legacy model, and the legacy one on a current model.
  BYTE sets = 0;
  EXPECT_EQ(Sms()->GetSetCount(&sets), E_FAIL);
  Attach(DemoImage());
  EXPECT_EQ(legacy->GetReplySettings(&confirmation, &reply), E_FAIL);
  EXPECT_EQ(legacy.As<IQclLegacySmsSetCount>()->GetSetCount(&count), E_FAIL);
}

}  // namespace
}  // namespace qclsim_test

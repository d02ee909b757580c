/*
 * Checks how a phone item reads its IMEI and product code during CountReadWork, against an
 * in-process fake of the identity service. The fixture registers a class factory for the fake
 * under the service's class id, so the code under test creates it through ordinary COM activation.
 * What the fake answers is set in one global that each test may change before the read. Results
 * are checked on the phone's child items and in the errors collected by the fake host.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "taskapi/QclServiceCache.h"
#include "taskapi/TaskContext.h"
#include "items/Phone.h"
#include "items/PropertyPhoneItem.h"
#include "platform/com.h"
#include "platform/module.h"
#include "qcl/QclIdentity.h"

namespace {

using tsl::com::ComPtr;

// How the identity service of the test phone answers.
struct Behaviour {
  HRESULT imei = S_OK;
  HRESULT product = S_OK;
  bool hasDetails = true;
} behaviour;

// The two codes differ so that a test can tell which interface was asked for its adapter error.
constexpr LONG kImeiAdapterError = 0x1E05;
constexpr LONG kProductAdapterError = 0x1803;

class FakeDetails : public tsl::com::Object<IQclIdentityDetails> {
 public:
  HRESULT ReadImei(BSTR* imei) override {
    if (FAILED(behaviour.imei)) return behaviour.imei;
    *imei = u"350000000000001";
    return S_OK;
  }
  HRESULT ReadPhoneId(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetAdapterError(LONG* error) override {
    *error = kImeiAdapterError;
    return S_OK;
  }
};

// The details interface comes from an object of its own, so that each interface has its own
// adapter error as on the phone.
class FakeIdentity : public tsl::com::Object<IQclIdentityService> {
 public:
  HRESULT ReadProductCode(BSTR* code) override {
    if (FAILED(behaviour.product)) return behaviour.product;
    *code = u"RM-42";
    return S_OK;
  }
  HRESULT GetAdapterError(LONG* error) override {
    *error = kProductAdapterError;
    return S_OK;
  }

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override {
    // Clearing hasDetails makes the service look like one that lacks the second interface, while
    // the service itself can still be created.
    if (iid != IID_IQclIdentityDetails || !behaviour.hasDetails) return E_NOINTERFACE;
    *out = tsl::com::MakeObject<FakeDetails>().Detach();
    return S_OK;
  }
};

class PhoneIdentity : public testing::Test {
 protected:
  void SetUp() override {
    // The global outlives a single test, so answers set by an earlier one must be put back to
    // success here.
    behaviour = Behaviour();
    OleInitialize(nullptr);
    auto factory = tsl::com::MakeObject<tsl::com::ClassFactory<FakeIdentity>>();
    ASSERT_EQ(CoRegisterClassObject(CLSID_QclIdentityService, factory.Get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
  }
  void TearDown() override {
    // Zero means nothing is registered, either because SetUp failed or because the test revoked
    // the factory itself.
    if (cookie) CoRevokeClassObject(cookie);
    OleUninitialize();
  }

  // The result of FindChild is dereferenced unchecked, so pit must name a value child the phone
  // already has.
  const CPropertyPhoneItem& Value(int pit) const { return static_cast<const CPropertyPhoneItem&>(*phone.FindChild(pit)); }

  DWORD cookie = 0;
  FakeHost host;
  CQclServiceCache cache;
  // Declared after host and cache because it holds their addresses: it is destroyed before them.
  CTaskContext ctx{TASK_READ, &host, &cache};
  CPhone phone;
};

TEST_F(PhoneIdentity, IsReadWhateverIsSelectedAndCountsNothing) {
  host.nothingSelected = true;
  phone.CountReadWork(ctx);
  EXPECT_EQ(Value(PIT_PHONE_IMEI).GetString().str(), u"350000000000001");
  EXPECT_EQ(Value(PIT_PHONE_IMEI).GetStatus(), ITEM_READ);
  EXPECT_EQ(Value(PIT_PHONE_PRODUCT).GetStatus(), ITEM_READ);
  EXPECT_EQ(phone.GetProductCode(), "RM-42");
  EXPECT_EQ(ctx.GetProgressTotal(), 0);
  EXPECT_TRUE(host.adapterErrors.empty());
  EXPECT_TRUE(host.comErrors.empty());
}

TEST_F(PhoneIdentity, ARefusedValueIsFailedAndReportedAndTheOtherStillRead) {
  struct Case {
    HRESULT imei, product;
    int failedPit;
    LONG adapterError;
  } cases[] = {
      {E_FAIL, S_OK, PIT_PHONE_IMEI, kImeiAdapterError},
      {S_OK, E_FAIL, PIT_PHONE_PRODUCT, kProductAdapterError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failedPit);
    behaviour.imei = c.imei;
    behaviour.product = c.product;
    host.adapterErrors.clear();
    // A new phone for each case keeps statuses of the previous case out of the checks; the context
    // and host are shared, hence the clear above.
    CPhone fresh;
    fresh.CountReadWork(ctx);
    // The value not refused: in the first case the IMEI fails, so the product code must be read
    // and the host must hold just the pair (0x1E05, PIT_PHONE_IMEI).
    const int readPit = c.failedPit == PIT_PHONE_IMEI ? PIT_PHONE_PRODUCT : PIT_PHONE_IMEI;
    const auto& failed = static_cast<const CPropertyPhoneItem&>(*fresh.FindChild(c.failedPit));
    EXPECT_EQ(failed.GetStatus(), ITEM_FAILED);
    EXPECT_EQ(failed.GetLastResult(), E_FAIL);
    EXPECT_EQ(failed.GetAdapterError(), c.adapterError);
    EXPECT_TRUE(failed.GetString().Empty());
    EXPECT_EQ(fresh.FindChild(readPit)->GetStatus(), ITEM_READ);
    EXPECT_EQ(host.adapterErrors, (std::vector<std::pair<HRESULT, int>>{{c.adapterError, c.failedPit}}));
  }
}

TEST_F(PhoneIdentity, WithoutTheSecondInterfaceTheReadEnds) {
  behaviour.hasDetails = false;
  try {
    phone.CountReadWork(ctx);
    FAIL() << "the read went on";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_POINTER);
  }
  EXPECT_TRUE(host.comErrors.empty());
  // Still new, because the exception ended the read before the product code was reached.
  EXPECT_EQ(Value(PIT_PHONE_PRODUCT).GetStatus(), ITEM_NEW);
}

TEST_F(PhoneIdentity, AServiceThatCannotBeCreatedIsReportedForThePhone) {
  CoRevokeClassObject(cookie);
  // Keeps TearDown from revoking the same registration twice.
  cookie = 0;
  EXPECT_THROW(phone.CountReadWork(ctx), _com_error);
  // Unlike the missing interface, a failed creation is both thrown and reported to the host, under
  // the phone's own pit.
  ASSERT_EQ(host.comErrors.size(), 1u);
  EXPECT_EQ(host.comErrors[0].second, PIT_PHONE);
}

}  // namespace

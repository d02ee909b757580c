#include <gtest/gtest.h>

#include "platform/unknown.h"

namespace {

using tsl::com::ComPtr;

struct IAlpha : IUnknown {
  virtual int Alpha() = 0;
};
TSL_INTERFACE_ID(IAlpha, "{0B2C4E10-1111-4A00-8000-00000000000A}")

struct IBeta : IUnknown {
  virtual int Beta() = 0;
};
TSL_INTERFACE_ID(IBeta, "{0B2C4E10-1111-4A00-8000-00000000000B}")

// Answered through QueryOther only; no class derives from it.
struct IGamma : IUnknown {};
TSL_INTERFACE_ID(IGamma, "{0B2C4E10-1111-4A00-8000-00000000000C}")

struct IUnrelated : IUnknown {};
TSL_INTERFACE_ID(IUnrelated, "{0B2C4E10-1111-4A00-8000-00000000000D}")

// Without an identifier of its own, a derived interface is no interface: it must not pass for
// its base (a query for it would hand out the base's pointer).
struct IAlphaWithoutId : IAlpha {};
static_assert(tsl::com::Interface<IAlpha> && !tsl::com::Interface<IAlphaWithoutId>);
static_assert(tsl::com::InterfaceId<IBeta> == IID_IBeta);

// Counts its live instances, so a test sees exactly when the last reference ends it.
class Counted final : public tsl::com::Object<IAlpha, IBeta> {
 public:
  explicit Counted(int& live) : live_(live) { ++live_; }
  ~Counted() override { --live_; }
  int Alpha() override { return 1; }
  int Beta() override { return 2; }
  ULONG Refs() {
    AddRef();
    return Release();
  }

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override {
    if (iid != IID_IGamma) return E_NOINTERFACE;
    *out = static_cast<IAlpha*>(this);  // any interface of ours stands in for the test
    AddRef();
    return S_OK;
  }

 private:
  int& live_;
};

TEST(ComPtr, CountsReferencesThroughCopiesMovesAndReset) {
  int live = 0;
  {
    ComPtr<Counted> a = tsl::com::MakeObject<Counted>(live);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(a->Refs(), 1u);
    ComPtr<Counted> b = a;
    EXPECT_EQ(a->Refs(), 2u);
    ComPtr<Counted> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(a->Refs(), 2u);
    ComPtr<IAlpha> up = c;  // converting copy
    EXPECT_EQ(a->Refs(), 3u);
    c = a;  // self-object assignment keeps the count right
    EXPECT_EQ(a->Refs(), 3u);
    c.Reset();
    up = nullptr;
    EXPECT_EQ(a->Refs(), 1u);
    const ComPtr<Counted>& self = a;  // self-assignment, as through an alias in real code
    a = self;
    EXPECT_EQ(a->Refs(), 1u);
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST(ComPtr, AttachDetachAndOutParameters) {
  int live = 0;
  ComPtr<Counted> a = tsl::com::MakeObject<Counted>(live);
  Counted* raw = a.Detach();
  EXPECT_FALSE(a);
  EXPECT_EQ(raw->Refs(), 1u);  // Detach handed the reference over, no release
  ComPtr<Counted> b;
  b.Attach(raw);  // takes it back without adding one
  EXPECT_EQ(b->Refs(), 1u);

  // & releases what is held before the callee stores into it.
  ComPtr<IAlpha> out = b;
  EXPECT_EQ(b->Refs(), 2u);
  IAlpha** slot = &out;
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(b->Refs(), 1u);
  EXPECT_EQ(b.QueryInterface(slot), S_OK);
  EXPECT_EQ(out->Alpha(), 1);
  EXPECT_EQ(b->Refs(), 2u);
  EXPECT_TRUE(out == static_cast<IAlpha*>(b.Get()));
  EXPECT_TRUE(ComPtr<IAlpha>() == nullptr);
  out.Reset();
  b.Reset();
  EXPECT_EQ(live, 0);
}

TEST(Object, QueryInterfaceRules) {
  int live = 0;
  ComPtr<Counted> object = tsl::com::MakeObject<Counted>(live);
  const ComPtr<IAlpha> alpha = object.As<IAlpha>();
  const ComPtr<IBeta> beta = object.As<IBeta>();
  ASSERT_TRUE(alpha && beta);
  EXPECT_EQ(alpha->Alpha(), 1);
  EXPECT_EQ(beta->Beta(), 2);

  // Identity: IUnknown is the same pointer whichever interface is asked.
  const ComPtr<IUnknown> fromAlpha = alpha.As<IUnknown>();
  const ComPtr<IUnknown> fromBeta = beta.As<IUnknown>();
  EXPECT_EQ(fromAlpha, fromBeta);
  EXPECT_TRUE(tsl::com::IsSameObject(alpha.Get(), beta.Get()));
  // Symmetric and transitive: what one interface answers, every other does too.
  EXPECT_EQ(beta.As<IAlpha>(), alpha);
  EXPECT_EQ(fromBeta.As<IAlpha>().As<IBeta>(), beta);
  EXPECT_TRUE(alpha.As<IGamma>());

  // An unknown interface leaves the out pointer null and adds no reference.
  void* out = &live;
  EXPECT_EQ(alpha->QueryInterface(IID_IUnrelated, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(alpha->QueryInterface(IID_IAlpha, nullptr), E_POINTER);
  EXPECT_FALSE(ComPtr<IAlpha>().As<IBeta>());
  EXPECT_EQ(object->Refs(), 5u);  // object, alpha, beta, fromAlpha, fromBeta
}

TEST(Object, IsSameObjectTellsObjectsApart) {
  int live = 0;
  ComPtr<Counted> a = tsl::com::MakeObject<Counted>(live);
  ComPtr<Counted> b = tsl::com::MakeObject<Counted>(live);
  EXPECT_FALSE(tsl::com::IsSameObject(static_cast<IAlpha*>(a.Get()), static_cast<IAlpha*>(b.Get())));
  EXPECT_FALSE(tsl::com::IsSameObject(static_cast<IAlpha*>(a.Get()), nullptr));
  EXPECT_TRUE(tsl::com::IsSameObject(nullptr, nullptr));
}

}  // namespace

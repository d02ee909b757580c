/*
 * Exercises SAFEARRAY vectors through the C-style calls: creation, bounds, element access by
 * index, raw access to the data, deep copying and running out of memory. Creation returns an
 * owning pointer, null on failure, and the tests pass its raw pointer together with addresses of
 * an index and a value. Values are usually put in first and then read back another way, so that
 * wrong offsets or shared storage show up. The last test lowers the process's address-space limit
 * through a scope guard, which restores it on every exit.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <unistd.h>

#include "platform/variant.h"

namespace {

// The odd start value makes a call that reports S_OK without writing the bound show up in the
// caller's comparison. EXPECT is used because ASSERT needs a function returning void.
LONG LBound(const SAFEARRAY* psa) {
  LONG b = 12345;
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, &b), S_OK);
  return b;
}

LONG UBound(const SAFEARRAY* psa) {
  LONG b = 12345;
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, &b), S_OK);
  return b;
}

TEST(SafeArray, BoundsAndIndexChecks) {
  // The arguments after the type are lower bound and element count, not two bounds: 1 and 3 give
  // indices 1 to 1 + 3 - 1 = 3.
  auto psa = SafeArrayCreateVector(VT_I4, 1, 3);
  ASSERT_TRUE(psa);
  EXPECT_EQ(SafeArrayGetDim(psa.get()), 1u);
  EXPECT_EQ(LBound(psa.get()), 1);
  EXPECT_EQ(UBound(psa.get()), 3);
  VARTYPE vt = 0;
  EXPECT_EQ(SafeArrayGetVartype(psa.get(), &vt), S_OK);
  EXPECT_EQ(vt, VT_I4);

  for (LONG i = 1; i <= 3; ++i) {
    const LONG value = i * 100;
    EXPECT_EQ(SafeArrayPutElement(psa.get(), &i, &value), S_OK);
  }
  for (LONG i = 1; i <= 3; ++i) {
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(psa.get(), &i, &value), S_OK);
    EXPECT_EQ(value, i * 100);
  }
  LONG value = 7;
  // 0 and 4 lie just outside 1..3. The extremes catch an offset computed in 32 bits, where
  // INT32_MIN - 1 would overflow.
  for (LONG outside : {0, 4, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(SafeArrayPutElement(psa.get(), &outside, &value), DISP_E_BADINDEX) << outside;
    EXPECT_EQ(SafeArrayGetElement(psa.get(), &outside, &value), DISP_E_BADINDEX) << outside;
  }
  LONG b = 0;
  // Dimensions are numbered from 1, so both 2 and 0 are out of range for a vector. A null array is
  // a different error from a bad dimension.
  EXPECT_EQ(SafeArrayGetLBound(psa.get(), 2, &b), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa.get(), 0, &b), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &b), E_INVALIDARG);
}

TEST(SafeArray, EmptyAndExtremeBounds) {
  auto empty = SafeArrayCreateVector(VT_UI1, 0, 0);
  ASSERT_TRUE(empty);
  // With no elements the upper bound falls one below the lower: 0 + 0 - 1 = -1.
  EXPECT_EQ(UBound(empty.get()), -1);
  // A non-null start value proves that the call writes a null pointer and does not just leave the
  // variable alone.
  void* data = reinterpret_cast<void*>(1);
  EXPECT_EQ(SafeArrayAccessData(empty.get(), &data), S_OK);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(SafeArrayUnaccessData(empty.get()), S_OK);
  LONG zero = 0;
  BYTE byte = 0;
  EXPECT_EQ(SafeArrayGetElement(empty.get(), &zero, &byte), DISP_E_BADINDEX);

  auto negative = SafeArrayCreateVector(VT_I2, -5, 2);
  ASSERT_TRUE(negative);
  EXPECT_EQ(UBound(negative.get()), -4);
  // The highest possible index is still usable. Adding the count before subtracting 1 would
  // overflow a LONG here.
  auto top = SafeArrayCreateVector(VT_I2, INT32_MAX, 1);
  ASSERT_TRUE(top);
  EXPECT_EQ(UBound(top.get()), INT32_MAX);
  LONG last = INT32_MAX;
  const SHORT s = -2;
  EXPECT_EQ(SafeArrayPutElement(top.get(), &last, &s), S_OK);
}

TEST(SafeArray, OnlyKnownElementTypes) {
  for (VARTYPE vt : {VT_UI1, VT_I1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_R4, VT_R8, VT_DATE, VT_BOOL,
                     VT_ERROR, VT_BSTR, VT_VARIANT})
    EXPECT_TRUE(SafeArrayCreateVector(vt, 0, 2)) << vt;
  // A braced list in a range-based for needs elements of one type, hence the cast of the OR result
  // back to VARTYPE.
  for (VARTYPE vt : {VT_EMPTY, VT_NULL, VT_CY, VT_DISPATCH, VT_UNKNOWN, static_cast<VARTYPE>(VT_ARRAY | VT_I4)})
    EXPECT_FALSE(SafeArrayCreateVector(vt, 0, 2)) << vt;
}

TEST(SafeArray, AccessDataGivesContiguousElements) {
  auto psa = SafeArrayCreateVector(VT_UI1, 0, 4);
  ASSERT_TRUE(psa);
  void* raw = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa.get(), &raw), S_OK);
  auto* bytes = static_cast<BYTE*>(raw);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);  // created zeroed
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(250 + i);
  EXPECT_EQ(SafeArrayUnaccessData(psa.get()), S_OK);
  // Each access is released once; a second release has no matching access and is an error.
  EXPECT_EQ(SafeArrayUnaccessData(psa.get()), E_UNEXPECTED);
  LONG i = 3;
  BYTE b = 0;
  ASSERT_EQ(SafeArrayGetElement(psa.get(), &i, &b), S_OK);
  EXPECT_EQ(b, 253);

  auto shorts = SafeArrayCreateVector(VT_I2, 0, 3);
  for (LONG k = 0; k < 3; ++k) {
    const SHORT v = static_cast<SHORT>(-k);
    SafeArrayPutElement(shorts.get(), &k, &v);
  }
  ASSERT_EQ(SafeArrayAccessData(shorts.get(), &raw), S_OK);
  // Reading the third SHORT directly shows that elements are packed at their own size: the values
  // are 0, -1, -2.
  EXPECT_EQ(static_cast<SHORT*>(raw)[2], -2);
  SafeArrayUnaccessData(shorts.get());
}

TEST(SafeArray, StringAndVariantElementsAreCopies) {
  auto strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_TRUE(strings);
  LONG i = 0;
  BSTR got(u"stale");
  ASSERT_EQ(SafeArrayGetElement(strings.get(), &i, &got), S_OK);
  EXPECT_TRUE(got.IsNull());  // created as null strings
  BSTR text(u"Ann Smith");
  ASSERT_EQ(SafeArrayPutElement(strings.get(), &i, &text), S_OK);
  // Changing the source after the put must not reach the array, which holds its own string.
  text = BSTR(u"changed");
  ASSERT_EQ(SafeArrayGetElement(strings.get(), &i, &got), S_OK);
  EXPECT_EQ(got.str(), u"Ann Smith");

  auto variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  ASSERT_TRUE(variants);
  VARIANT v(u"inner");
  ASSERT_EQ(SafeArrayPutElement(variants.get(), &i, &v), S_OK);
  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(variants.get(), &i, &out), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(out.bstrVal.str(), u"inner");
  i = 1;
  // Element 1 was never written, and out still holds "inner", so the get has to replace the old
  // content with VT_EMPTY.
  ASSERT_EQ(SafeArrayGetElement(variants.get(), &i, &out), S_OK);
  EXPECT_EQ(out.vt, VT_EMPTY);
}

TEST(SafeArray, CopyIsDeep) {
  auto inner = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG i = 0;
  const BSTR name(u"Bob");
  SafeArrayPutElement(inner.get(), &i, &name);
  auto outer = SafeArrayCreateVector(VT_VARIANT, 5, 2);
  // The move hands the string array to the variant, so inner is null from here on.
  const VARIANT nested(std::move(inner));
  i = 5;
  ASSERT_EQ(SafeArrayPutElement(outer.get(), &i, &nested), S_OK);

  std::unique_ptr<SAFEARRAY> copy;
  ASSERT_EQ(SafeArrayCopy(outer.get(), &copy), S_OK);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), outer.get());
  EXPECT_EQ(LBound(copy.get()), 5);
  EXPECT_EQ(UBound(copy.get()), 6);

  // Overwriting element 5 and then freeing the source would expose a copy that shared the nested
  // array.
  const VARIANT replaced(LONG{1});
  ASSERT_EQ(SafeArrayPutElement(outer.get(), &i, &replaced), S_OK);
  outer.reset();  // the copy owns everything it holds
  VARIANT got;
  ASSERT_EQ(SafeArrayGetElement(copy.get(), &i, &got), S_OK);
  ASSERT_EQ(got.vt, VT_ARRAY | VT_BSTR);
  BSTR text;
  LONG zero = 0;
  ASSERT_EQ(SafeArrayGetElement(got.parray.get(), &zero, &text), S_OK);
  EXPECT_EQ(text.str(), u"Bob");

  // The destination starts with an array, to show that copying a null source succeeds and empties
  // it.
  std::unique_ptr<SAFEARRAY> none = SafeArrayCreateVector(VT_I4, 0, 1);
  EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
  EXPECT_FALSE(none);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Caps the address space for the test's duration, so that allocations fail quickly.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t headroom) {
    getrlimit(RLIMIT_AS, &saved_);
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    rlimit capped = saved_;
    // The first field of statm is the total virtual size in pages, the quantity RLIMIT_AS
    // restricts. With 4096-byte pages, 10000 pages become 40960000 bytes plus the headroom.
    capped.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    // Without a page count the limit is left alone; capping at the headroom by itself could fall
    // below what is already in use.
    ok_ = pages > 0 && setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

TEST(SafeArray, RunningOutOfMemoryIsAnError) {
  if (kSanitized) GTEST_SKIP() << "sanitizer allocators abort instead of failing";
  constexpr std::size_t kMiB = 1 << 20;
  AddressSpaceLimit limit(256 * kMiB);
  ASSERT_TRUE(limit.ok());
  EXPECT_FALSE(SafeArrayCreateVector(VT_R8, 0, 0xFFFFFFFFu));  // 32 GiB
  EXPECT_FALSE(SafeArrayCreateVector(VT_VARIANT, 0, 0xFFFFFFFFu));

  // One 160 MiB array fits into the 256 MiB of headroom, but a second would need 320 MiB, so every
  // copy below must fail.
  auto big = SafeArrayCreateVector(VT_UI1, 0, 160 * kMiB);
  ASSERT_TRUE(big);
  std::unique_ptr<SAFEARRAY> copy;
  EXPECT_EQ(SafeArrayCopy(big.get(), &copy), E_OUTOFMEMORY);
  EXPECT_FALSE(copy);

  const VARIANT holder(std::move(big));
  VARIANT dest(u"old");
  EXPECT_EQ(VariantCopy(&dest, &holder), E_OUTOFMEMORY);
  // Unlike a failed conversion, a failed copy does not keep the old value: the target ends up
  // empty.
  EXPECT_EQ(dest.vt, VT_EMPTY);
  VARIANT changed;
  // Converting to the type the value already has is a copy, so it meets the same limit.
  EXPECT_EQ(VariantChangeType(&changed, &holder, 0, holder.vt), E_OUTOFMEMORY);
}

}  // namespace

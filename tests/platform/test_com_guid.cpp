/*
 * Checks that GUIDs keep their value between the binary form and the braced text, at compile time
 * and at run time, and that malformed text is refused. The parsing and formatting tests share one
 * sample value, and the last test changes it field by field to check comparison and hashing.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/bstr.h"
#include "platform/guid.h"
#include "platform/unknown.h"

namespace {

// The first three fields appear in the text as numbers, the eight bytes of Data4 in memory order:
// 8E65 and then 08002B2BD119.
constexpr GUID kSample{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// Evaluated by the compiler, so a parser that no longer works in constant expressions stops the
// build.
static_assert(tsl::com::MakeGuid("{1cf2b120-547d-101b-8e65-08002b2bd119}") == kSample);
static_assert(IID_IUnknown == GUID{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}});

TEST(Guid, FormatsUpperCaseAndParsesBack) {
  EXPECT_EQ(tsl::com::GuidToString(kSample), "{1CF2B120-547D-101B-8E65-08002B2BD119}");
  EXPECT_EQ(tsl::com::GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(tsl::com::GuidToU16String(kSample), u"{1CF2B120-547D-101B-8E65-08002B2BD119}");
  const GUID high{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  EXPECT_EQ(tsl::com::ParseGuid(tsl::com::GuidToString(high)), high);
}

TEST(Guid, ParsesEitherCase) {
  EXPECT_EQ(tsl::com::ParseGuid("{1cf2b120-547D-101b-8E65-08002b2BD119}"), kSample);
  EXPECT_EQ(tsl::com::ParseGuid(u"{1CF2B120-547D-101B-8E65-08002B2BD119}"), kSample);
}

TEST(Guid, RefusesMalformedText) {
  // Several entries keep the valid length of 38 characters, so a check of the length alone would
  // let them through.
  const char16_t* const bad[] = {
      u"",
      u"1CF2B120-547D-101B-8E65-08002B2BD119",      // no braces
      u"{1CF2B120-547D-101B-8E65-08002B2BD119",     // no closing brace
      u"(1CF2B120-547D-101B-8E65-08002B2BD119)",    // wrong brackets
      u"{1CF2B120-547D-101B-8E65-08002B2BD11}",     // one digit short
      u"{1CF2B120-547D-101B-8E65-08002B2BD1199}",   // one digit more
      u"{1CF2B120-547D-101B-8E6508-002B2BD119}",    // dash misplaced
      u"{1CF2B120+547D-101B-8E65-08002B2BD119}",    // not a dash
      u"{1CF2B12G-547D-101B-8E65-08002B2BD119}",    // not hex
      u"{ 1CF2B12-547D-101B-8E65-08002B2BD119}",    // blank
      u"{1CF2B120-547D-101B-8E65-08002B2BD119} ",   // trailing text
      u"{1CF2B120-547D-101B-8E65-08002B2BD1\u0661\u0669}",  // non-ASCII digits
  };
  for (const char16_t* text : bad) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    CLSID clsid = kSample;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
    IID iid = kSample;
    // The two functions report the same bad text differently: CO_E_CLASSSTRING for a class,
    // E_INVALIDARG for an interface.
    EXPECT_EQ(IIDFromString(text, &iid), E_INVALIDARG);
  }
}

TEST(Guid, PlatformConversions) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromString(u"{1CF2B120-547D-101B-8E65-08002B2BD119}", &clsid), S_OK);
  EXPECT_EQ(clsid, kSample);
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);  // null text is GUID_NULL
  EXPECT_EQ(clsid, GUID_NULL);
  EXPECT_EQ(IIDFromString(u"{1CF2B120-547D-101B-8E65-08002B2BD119}", nullptr), E_INVALIDARG);

  // Room for 38 characters and the terminating null, which the returned count includes. One
  // element less gives 0.
  char16_t buffer[39];
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
  EXPECT_EQ(std::u16string(buffer), u"{1CF2B120-547D-101B-8E65-08002B2BD119}");
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
}

TEST(Guid, EqualityAndHashingTellEveryFieldApart) {
  GUID variants[5] = {kSample, kSample, kSample, kSample, kSample};
  // Each variant differs from kSample in one bit of one field. If equality ignored a field, its
  // variant would merge with the sample and the set would hold fewer than 5.
  variants[1].Data1 ^= 1;
  variants[2].Data2 ^= 1;
  variants[3].Data3 ^= 1;
  variants[4].Data4[7] ^= 1;
  std::unordered_set<GUID> set(std::begin(variants), std::end(variants));
  EXPECT_EQ(set.size(), 5u);
  for (int i = 1; i < 5; ++i) EXPECT_NE(variants[0], variants[i]);
  EXPECT_TRUE(set.contains(kSample));
  EXPECT_TRUE(IsEqualGUID(kSample, variants[0]));
}

}  // namespace

/*
 * Checks error objects, the per-thread slot that SetErrorInfo fills and GetErrorInfo empties, and
 * the _com_error exception that carries a result together with such an object. The objects come
 * from MakeError, whose fixed source, GUID and help context are the values later compared. The
 * slot outlives a test, and GetErrorInfoHandsOverAndClears expects to find it empty, so a test
 * that sets an object on the main thread also has to fetch or clear it before it ends.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/comerror.h"
#include "platform/errorinfo.h"
#include "platform/messages.h"

namespace {

using tsl::com::ComPtr;

// Serves as the source GUID of the error objects and, in the IssueError test, also as the
// interface id that Supporter accepts.
constexpr GUID kSource = tsl::com::MakeGuid("{0B2C4E10-2222-4A00-8000-000000000001}");

// Leaves the help file unset on purpose of the first test, which checks how a missing text reads.
// The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
ComPtr<IErrorInfo> MakeError(const char16_t* description) {
  ComPtr<ICreateErrorInfo> create;
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetGUID(kSource);
  create->SetSource(u"Tessel.Test.1");
  create->SetDescription(description);
  create->SetHelpContext(7);
  return create.As<IErrorInfo>();
}

BSTR DescriptionOf(IErrorInfo* info) {
  BSTR text;
  EXPECT_EQ(info->GetDescription(&text), S_OK);
  return text;
}

TEST(ErrorObject, KeepsWhatWasSet) {
  const ComPtr<IErrorInfo> info = MakeError(u"Disk \u00e9crit");
  ASSERT_TRUE(info);
  GUID guid{};
  BSTR source, helpFile;
  DWORD context = 0;
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(info->GetSource(&source), S_OK);
  EXPECT_EQ(info->GetHelpFile(&helpFile), S_OK);
  EXPECT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(guid, kSource);
  EXPECT_EQ(source.str(), u"Tessel.Test.1");
  EXPECT_EQ(DescriptionOf(info.Get()).str(), u"Disk \u00e9crit");
  // A text that was never set is still fetched with S_OK, and comes back as a null BSTR.
  EXPECT_TRUE(helpFile.IsNull());
  EXPECT_EQ(context, 7u);
  EXPECT_EQ(info->GetDescription(nullptr), E_INVALIDARG);
  EXPECT_TRUE(info.As<ICreateErrorInfo>());
}

TEST(ErrorObject, GetErrorInfoHandsOverAndClears) {
  int sentinel = 0;
  IErrorInfo* none = reinterpret_cast<IErrorInfo*>(&sentinel);  // to see it overwritten
  EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
  EXPECT_EQ(none, nullptr);

  const ComPtr<IErrorInfo> set = MakeError(u"first");
  EXPECT_EQ(SetErrorInfo(0, set.Get()), S_OK);
  ComPtr<IErrorInfo> got;
  EXPECT_EQ(GetErrorInfo(0, &got), S_OK);
  EXPECT_EQ(got, set);
  EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);  // cleared by the first fetch
  EXPECT_FALSE(got);

  SetErrorInfo(0, set.Get());
  SetErrorInfo(0, nullptr);  // null clears
  EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
}

// The main thread sets its object before the other thread starts and fetches it after that one has
// ended, so any sharing of the slot would show in either direction.
TEST(ErrorObject, IsKeptPerThread) {
  SetErrorInfo(0, MakeError(u"main").Get());
  // Written by the other thread and read only after join, so it needs no lock.
  BSTR seenByOther;
  HRESULT otherFirstFetch = S_OK;
  std::thread other([&] {
    ComPtr<IErrorInfo> got;
    otherFirstFetch = GetErrorInfo(0, &got);  // the main thread's object is not visible here
    SetErrorInfo(0, MakeError(u"other").Get());
    GetErrorInfo(0, &got);
    if (got) seenByOther = DescriptionOf(got.Get());
    SetErrorInfo(0, MakeError(u"left at thread end").Get());
  });
  other.join();
  EXPECT_EQ(otherFirstFetch, S_FALSE);
  EXPECT_EQ(seenByOther.str(), u"other");
  ComPtr<IErrorInfo> mine;
  ASSERT_EQ(GetErrorInfo(0, &mine), S_OK);
  EXPECT_EQ(DescriptionOf(mine.Get()).str(), u"main");
}

TEST(ComError, CarriesResultAndErrorObject) {
  const ComPtr<IErrorInfo> info = MakeError(u"Phone was not attached.");
  const _com_error e(MakeHResult(0x80040070), info);
  EXPECT_EQ(e.Error(), MakeHResult(0x80040070));
  EXPECT_EQ(e.ErrorInfo(), info);
  EXPECT_EQ(e.Description(), u"Phone was not attached.");
  EXPECT_STREQ(static_cast<const char*>(e.Description()), "Phone was not attached.");
  EXPECT_EQ(e.Source(), u"Tessel.Test.1");
  EXPECT_EQ(e.GUID(), kSource);
  EXPECT_EQ(e.HelpContext(), 7u);

  // Without an error object the accessors must still work: they give null strings and GUID_NULL.
  const _com_error bare(E_FAIL);
  EXPECT_FALSE(bare.ErrorInfo());
  EXPECT_TRUE(!bare.Description());
  EXPECT_TRUE(!bare.Source());
  EXPECT_EQ(bare.GUID(), GUID_NULL);
}

TEST(ComError, CopiesShareTheErrorObject) {
  const ComPtr<IErrorInfo> info = MakeError(u"shared");
  // Release returns the count that is left, so adding and dropping one reference reads the current
  // count without changing it.
  auto refs = [&] {
    info->AddRef();
    return info->Release();
  };
  {
    const _com_error original(E_FAIL, info);
    const _com_error copy = original;
    // Starts with another result and no error object, so the assignment has to replace both.
    _com_error assigned(E_ABORT);
    assigned = copy;
    EXPECT_EQ(assigned.Error(), E_FAIL);
    EXPECT_EQ(assigned.ErrorInfo(), info);
    EXPECT_EQ(assigned.Description(), u"shared");
    // The four are info, original, copy and assigned; at the end of the block the last three go
    // and 1 remains.
    EXPECT_EQ(refs(), 4u);  // ours and one per _com_error
  }
  EXPECT_EQ(refs(), 1u);
}

// Known results are compared with SystemMessageText, which ends in a line break that ErrorMessage
// has to drop. Unknown ones must give a fixed text with the code in eight hex digits.
TEST(ComError, ErrorMessageIsTheSystemTextWithoutLineBreak) {
  struct Case {
    HRESULT hr;
    const char* expected;
  } const cases[] = {
      {E_INVALIDARG, nullptr},  // compared with the system's text below
      {E_FAIL, nullptr},
      {MakeHResult(0x8004ABCD), "Unknown error 0x8004ABCD"},
      {MakeHResult(0x80040070), "Unknown error 0x80040070"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hr);
    const std::string message = _com_error(c.hr).ErrorMessage();
    if (c.expected != nullptr) {
      EXPECT_EQ(message, c.expected);
      continue;
    }
    const std::string system = SystemMessageText(static_cast<DWORD>(c.hr));
    // Rules out an empty system text, so that the comparison below rests on a real message.
    ASSERT_GE(system.size(), 2u);
    EXPECT_EQ(message + "\r\n", system);
  }
}

// Answers ISupportErrorInfo for one interface only.
class Supporter final : public tsl::com::Object<ISupportErrorInfo> {
 public:
  // S_OK is what lets _com_issue_errorex take the thread's error object; S_FALSE makes it leave
  // the object in place.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == kSource ? S_OK : S_FALSE; }
};

TEST(ComError, IssueErrorThrowsAndTakesTheThreadsErrorObjectWhenSupported) {
  const ComPtr<Supporter> supporter = tsl::com::MakeObject<Supporter>();
  const ComPtr<IErrorInfo> info = MakeError(u"from the object");

  SetErrorInfo(0, info.Get());
  try {
    _com_issue_errorex(E_ABORT, supporter.Get(), kSource);
    // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
    FAIL() << "no throw";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_ABORT);
    EXPECT_EQ(e.ErrorInfo(), info);
  }
  ComPtr<IErrorInfo> left;
  EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);  // taken over

  SetErrorInfo(0, info.Get());
  try {
    _com_issue_errorex(E_ABORT, supporter.Get(), IID_IUnknown);  // not an interface it supports
    FAIL() << "no throw";
  } catch (const _com_error& e) {
    EXPECT_FALSE(e.ErrorInfo());
  }
  try {
    _com_issue_error(E_OUTOFMEMORY);
    FAIL() << "no throw";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
    EXPECT_FALSE(e.ErrorInfo());
  }
  // Fetching also empties the slot, so nothing is left for the tests that follow.
  EXPECT_EQ(GetErrorInfo(0, &left), S_OK);  // untouched by either
}

}  // namespace

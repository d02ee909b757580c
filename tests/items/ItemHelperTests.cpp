// The helpers the data classes build their phone operations from.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Fakes.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/phonebook/CallerGroup.h"
#include "items/phonebook/CallerGroups.h"
#include "items/phonebook/Contact.h"
#include "items/phonebook/Contacts.h"
#include "items/phonebook/Phonebook.h"
#include "qcl/QclPhonebook.h"
#include "taskapi/HRException.h"

namespace {

// Each test gets its own host and a read-task context that points at it, so what a helper reports
// or asks can be checked in the host's vectors. The context has no service cache, which the
// missing-service check relies on.
class ItemHelpers : public testing::Test {
 protected:
  // Declared before ctx, which is built with this host's address.
  FakeHost host;
  CTaskContext ctx{TASK_READ, &host, nullptr};
};

TEST_F(ItemHelpers, GuardedReportsAComErrorForItsPitAndEndsOnlyTheCall) {
  bool after = false;
  // With a call that returns nothing, Guarded answers whether it ran to its end: false once an
  // error was reported, true otherwise. The flag set after the throw shows that the rest of the
  // lambda is skipped while the test itself goes on.
  EXPECT_FALSE(Guarded(ctx, PIT_CONTACT, [&] {
    _com_issue_error(E_ACCESSDENIED);
    after = true;
  }));
  EXPECT_FALSE(after);
  EXPECT_TRUE(Guarded(ctx, PIT_CONTACT, [] {}));
  // With a call that returns a value, the third argument is the fallback: 3 comes through from a
  // call that succeeds, 7 stands in for one that throws.
  EXPECT_EQ(Guarded(ctx, PIT_CALLERGROUP, 7, [] { return 3; }), 3);
  EXPECT_EQ(Guarded(ctx, PIT_CALLERGROUP, 7, []() -> int { _com_issue_error(E_FAIL); }), 7);
  EXPECT_EQ(host.comErrors, (std::vector<std::pair<HRESULT, int>>{{E_ACCESSDENIED, PIT_CONTACT}, {E_FAIL, PIT_CALLERGROUP}}));
  // Anything but a _com_error is not the call's to swallow.
  EXPECT_THROW(Guarded(ctx, PIT_CONTACT, [] { throw CHRException(E_POINTER); }), CHRException);
  EXPECT_THROW(TaskService<IQclPhonebookService>(ctx), _com_error);  // a task without services
}

// Offers only the GetAdapterError that the helpers call. On a failed result it leaves the out
// parameter untouched, so 6147 can reach a caller only through a successful call.
struct FakeQclObject {
  HRESULT result = S_OK;
  LONG error = 6147;
  HRESULT GetAdapterError(LONG* out) {
    if (FAILED(result)) return result;
    *out = error;
    return S_OK;
  }
};

TEST_F(ItemHelpers, AnAdapterErrorThatCannotBeReadIsNone) {
  FakeQclObject answering, refusing{E_FAIL};
  EXPECT_EQ(AdapterErrorOf(answering), 6147);
  EXPECT_EQ(AdapterErrorOf(refusing), -1);
  // A failed query does not suppress the report: the host still hears of the PIT, with -1 as the
  // error.
  ReportAdapterErrorOf(ctx, refusing, PIT_CONTACT_SIM);
  EXPECT_EQ(host.adapterErrors, (std::vector<std::pair<HRESULT, int>>{{-1, PIT_CONTACT_SIM}}));
}

TEST_F(ItemHelpers, AnUnsupportedPitIsNotChosenAndItsSelectionNotAsked) {
  host.unsupported = {PIT_CONTACT};
  host.unselected = {PIT_CALLERGROUP};
  EXPECT_FALSE(ctx.IsChosen(PIT_CONTACT));
  EXPECT_FALSE(ctx.IsChosen(PIT_CALLERGROUP));
  EXPECT_TRUE(ctx.IsChosen(PIT_CONTACT_SIM));
  // Support is asked for all three, the unselected PIT included, so the support question comes
  // before selection can rule a PIT out.
  EXPECT_EQ(host.supportAsked, (std::vector<int>{PIT_CONTACT, PIT_CALLERGROUP, PIT_CONTACT_SIM}));
}

// A walk over many records asks the engine each PIT's support once and marks it in memory once;
// outside the walk, and for a PIT too large to remember, every question goes to the engine.
TEST_F(ItemHelpers, AFactsMemoAsksEachPitOnceWhileItLives) {
  host.unsupported = {PIT_CONTACT_NOTE};
  {
    const CTaskContext::CFactsMemo memo(ctx);
    {
      const CTaskContext::CFactsMemo inner(ctx);  // leaves the outer one's answers in place
      EXPECT_TRUE(ctx.IsSupported(PIT_CONTACT_NAME));
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(ctx.IsSupported(PIT_CONTACT_NAME));
      EXPECT_FALSE(ctx.IsSupported(PIT_CONTACT_NOTE));
      EXPECT_TRUE(ctx.IsSupported(100000));
      ctx.MarkInMemory(PIT_CONTACT_NAME);
    }
  }
  // The name is asked once, inside the inner memo, the note once in the loop's first round, and
  // 100000 in each of the three rounds: five questions in all.
  EXPECT_EQ(host.supportAsked, (std::vector<int>{PIT_CONTACT_NAME, PIT_CONTACT_NOTE, 100000, 100000, 100000}));
  EXPECT_EQ(host.inMemory, std::vector<int>{PIT_CONTACT_NAME});
  ctx.IsSupported(PIT_CONTACT_NAME);
  ctx.MarkInMemory(PIT_CONTACT_NAME);
  // With the memo gone, one more question makes six and one more mark makes two.
  EXPECT_EQ(host.supportAsked.size(), 6u);
  EXPECT_EQ(host.inMemory.size(), 2u);
}

TEST_F(ItemHelpers, SetReadStoresTheValueAsReadWithoutFailure) {
  CContact contact;
  contact.Init(*CContacts::propertyMap.FindRow(PIT_CONTACT));
  auto* name = contact.AddChildAs<CPropertyPhoneItem>(PIT_CONTACT_NAME);
  ASSERT_TRUE(name);
  // Starts from a failed result so that the checks below prove the status, the last result and the
  // adapter error are all replaced, not just the value.
  name->SetResult(ITEM_FAILED, E_FAIL, 6147);
  SetRead(*name, BSTR(u"Ada"));
  EXPECT_EQ(name->GetString().str(), u"Ada");
  EXPECT_EQ(name->GetStatus(), ITEM_READ);
  EXPECT_EQ(name->GetLastResult(), S_OK);
  EXPECT_EQ(name->GetAdapterError(), -1);
}

TEST_F(ItemHelpers, AddChildAsGivesTheRowsClassOrNothing) {
  CCallerGroups groups;
  groups.Init(*CPhonebook::propertyMap.FindRow(PIT_PHONEBOOK_CALLERGROUPS));
  CCallerGroup* group = groups.AddChildAs<CCallerGroup>(PIT_CALLERGROUP);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetPit(), PIT_CALLERGROUP);
  EXPECT_TRUE(group->AddChildAs<CPropertyPhoneItem>(PIT_CALLERGROUP_NAME));
  EXPECT_FALSE(group->AddChildAs<CPropertyPhoneItem>(PIT_CALLERGROUP_NAME));  // an optional row holds one
  EXPECT_FALSE(groups.AddChildAs<CCallerGroup>(PIT_CONTACT));                 // no row for it
  // The row for this PIT makes a CCallerGroup, so asking for a CContact is a mistake in the
  // calling code and throws, unlike a missing row, which gives null.
  EXPECT_THROW(groups.AddChildAs<CContact>(PIT_CALLERGROUP), std::logic_error);
  // Neither the refused add nor the one that threw left a child behind.
  EXPECT_EQ(groups.GetChildCount(), 1u);
}

}  // namespace

/*
 * Checks the item tree without a phone: how property maps decide which children an object has, how
 * children are added, found, walked and removed, and how the default task operations pass down the
 * tree. Two test classes with a small map of their own cover each kind of row, while the real
 * classes are checked from CPhone downwards. Init binds an item to its row and creates its fixed
 * children, so most tests call it on an item they build themselves before looking at those
 * children. Tests that need selection, support or progress run against a FakeHost; the others pass
 * a null host or no context at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "Fakes.h"
#include "taskapi/TaskContext.h"
#include "items/ChildIterator.h"
#include "items/Phone.h"
#include "items/PropertyPhoneItem.h"
#include "items/advanced/WAPBookmarks.h"
#include "items/messages/Message.h"
#include "items/messages/Messages.h"
#include "items/phonebook/CallerGroup.h"
#include "items/phonebook/Contact.h"
#include "items/phonebook/Contacts.h"
#include "items/phonebook/Phonebook.h"
#include "platform/exceptions.h"

namespace {

// An object child with the framework's default operations and no rows of its own.
class CTestFolder : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CTestFolder)
};

// A record whose map has every kind of row, and one row whose class cannot be created.
class CTestRecord : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CTestRecord)

 public:
  using CObjectPhoneItem::CountEraseThenChildren;
  using CObjectPhoneItem::CountUnitIfChosen;
  using CObjectPhoneItem::CountUnitIfChosenAndFilled;
  // Counts how often the override below is reached. The override still calls the base, so the
  // progress total stays what the default would give.
  int eraseCounts = 0;
  void CountEraseWork(CTaskContext& ctx) override {
    ++eraseCounts;
    CObjectPhoneItem::CountEraseWork(ctx);
  }
};

// The two numbers after the value type are the least and greatest count: 1 and 1 is a fixed child
// made by Init, 0 and 1 an optional one, 0 and kUnlimited a list. Row 15 names CPhone because its
// runtime class has no factory, so creating that child must fail.
constexpr PropertyDescriptor kTestRows[] = {
    {11, "PIT_FIXED_A", "a", VT_I4, 1, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {12, "PIT_LIST_B", "b", VT_BSTR, 0, kUnlimited, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {13, "PIT_OPTIONAL_C", "c", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {14, "PIT_FIXED_D", "d", VT_ITEM, 1, 1, RUNTIME_CLASS(CTestFolder), 0},
    {15, "PIT_NO_FACTORY", "e", VT_ITEM, 0, kUnlimited, RUNTIME_CLASS(CPhone), 0},
    kEndOfMap,
};
// The row a parent would hold for the record. Its class is null because the tests construct the
// record themselves and only bind it to this row.
constexpr PropertyDescriptor kTestRecordRow{10, "PIT_TEST", "test", VT_ITEM, 0, kUnlimited, nullptr, 0};
// Even a map without rows needs the end marker, since a walk over the rows stops only at its pit
// of -1.
constexpr PropertyDescriptor kNoRows[] = {kEndOfMap};

}  // namespace

// Ties each class to its base and its rows; this is what gives the record its five kinds of child
// and the folder none.
IMPLEMENT_PHONE_ITEM(CTestFolder, CObjectPhoneItem, kNoRows)
IMPLEMENT_PHONE_ITEM(CTestRecord, CObjectPhoneItem, kTestRows)

namespace {

// Lists the PITs in child order, so comparing the result checks order and duplicates as well as
// presence.
std::vector<int> Pits(const CObjectPhoneItem& item) {
  std::vector<int> pits;
  for (std::size_t i = 0; i < item.GetChildCount(); ++i) pits.push_back(item.GetChild(i)->GetPit());
  return pits;
}

// The pit must name an object child that is already there: the cast is unchecked, and the
// expectation only records a missing child before the reference is formed.
CObjectPhoneItem& Object(CObjectPhoneItem& parent, int pit) {
  CPhoneItem* child = parent.FindChild(pit);
  EXPECT_NE(child, nullptr) << "no child " << pit;
  return static_cast<CObjectPhoneItem&>(*child);
}

// The tree's shape as text: class names, and value PITs in brackets.
std::string Shape(const CPhoneItem& item) {
  // Values are handled first because they are not CObjectPhoneItem and must not reach the cast
  // below.
  if (item.IsKindOf(RUNTIME_CLASS(CPropertyPhoneItem))) return "[" + std::to_string(item.GetPit()) + "]";
  const auto& object = static_cast<const CObjectPhoneItem&>(item);
  // Drops the leading C of the class name, so CContacts becomes Contacts. An object without
  // children gets no parentheses.
  std::string text = std::string(item.GetRuntimeClass()->className).substr(1);
  if (object.GetChildCount() == 0) return text;
  text += "(";
  for (std::size_t i = 0; i < object.GetChildCount(); ++i) text += (i ? " " : "") + Shape(*object.GetChild(i));
  return text + ")";
}

TEST(PhoneSkeleton, NewPhoneHoldsEveryFixedChildInMapOrder) {
  CPhone phone;
  EXPECT_EQ(Pits(phone), (std::vector<int>{1, 2, 100, 401, 600, 700, 800, 900, 1000}));
  // Only fixed children appear: Contacts and CallerGroups stand without parentheses because their
  // records are added later, while WAPSettings already holds its value 830.
  EXPECT_EQ(Shape(phone),
            "Phone([1] [2] Phonebook(Contacts CallerGroups) CalendarGroup(Calendar CalendarTodoList CalendarNotes) "
            "Profiles EaseOfUse(VoiceMailBoxNumber SMSSettings CallRegisterLists AnyKeyAnswer PhonebookViewSettings "
            "MmsSettings) AdvancedSettings(WAPSettings([830]) WAPBookmarks GprsSettingGroups BluetoothSettings) "
            "FunFunctions(RadioSettings WelcomeSettings) Messages(VoiceMemos))");
  EXPECT_EQ(phone.GetPit(), PIT_PHONE);
  EXPECT_STREQ(phone.GetDescriptor()->pitName, "PIT_PHONE");
  for (int pit : {PIT_PHONE_IMEI, PIT_PHONE_PRODUCT}) {
    const auto& value = static_cast<const CPropertyPhoneItem&>(*phone.FindChild(pit));
    EXPECT_EQ(value.GetVariant().vt, VT_BSTR);
    EXPECT_TRUE(value.GetString().Empty());
    EXPECT_EQ(value.GetStatus(), ITEM_NEW);
    EXPECT_EQ(value.GetDescriptor()->identity, 1);
  }
  EXPECT_EQ(phone.GetProductCode(), "");
  EXPECT_EQ(phone.GetRuntimeClass()->factory, nullptr);
}

// The one non-ASCII character shows that the narrow text is UTF-8: U+00E9 comes out as the two
// bytes C3 A9.
TEST(PhoneSkeleton, GetProductCodeIsTheProductValueInNarrowText) {
  CPhone phone;
  static_cast<CPropertyPhoneItem*>(phone.FindChild(PIT_PHONE_PRODUCT))->SetString(u"RM-\u00e9", ITEM_READ, S_OK, -1);
  EXPECT_EQ(phone.GetProductCode(), "RM-\xc3\xa9");
}

// Every class reachable from the root: its rows are well formed and its factory makes it.
TEST(PhoneSkeleton, EveryMapOfTheTreeIsWellFormed) {
  // Classes already visited. It ends the recursion when a class is reached again, and its size is
  // the number of classes found.
  std::set<const CRuntimeClass*> seen;
  std::function<void(const CRuntimeClass*, const PropertyMap*)> visit = [&](const CRuntimeClass* cls,
                                                                            const PropertyMap* map) {
    if (!seen.insert(cls).second) return;
    ASSERT_NE(map->baseMap, nullptr) << cls->className;
    // The base map must have no rows of its own, so its first entry is already the end marker.
    EXPECT_EQ(map->baseMap->rows[0].pit, -1) << cls->className;
    std::set<int> pits;
    for (const PropertyDescriptor* row = map->rows; row->pit != -1; ++row) {
      SCOPED_TRACE(std::string(cls->className) + " " + row->pitName);
      EXPECT_TRUE(pits.insert(row->pit).second);
      EXPECT_EQ(std::string(row->pitName).rfind("PIT_", 0), 0u);
      // Only the three pairs fixed, optional and list are allowed; a row with, say, 1 and
      // kUnlimited would fail here.
      const bool kindKnown = (row->minCount == 1 && row->maxCount == 1) || (row->minCount == 0 && row->maxCount == 1) ||
                             (row->minCount == 0 && row->maxCount == kUnlimited);
      EXPECT_TRUE(kindKnown);
      // The identity mark belongs to PITs 1 and 2 of CPhone alone, the IMEI and the product code.
      EXPECT_EQ(row->identity, cls == RUNTIME_CLASS(CPhone) && row->pit <= 2 ? 1 : 0);
      ASSERT_NE(row->runtimeClass, nullptr);
      if (row->vt != VT_ITEM) {
        EXPECT_EQ(row->runtimeClass, RUNTIME_CLASS(CPropertyPhoneItem));
        continue;
      }
      // The child is made by its class's factory and never initialised; its map is available all
      // the same, which is all the visit needs.
      std::unique_ptr<CPhoneItem> child = row->runtimeClass->CreateObject();
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(child->GetRuntimeClass(), row->runtimeClass);
      ASSERT_TRUE(child->IsKindOf(RUNTIME_CLASS(CObjectPhoneItem)));
      visit(row->runtimeClass, static_cast<CObjectPhoneItem&>(*child).GetPropertyMap());
    }
  };
  // The root is built directly because CPhone has no factory to make it.
  CPhone phone;
  visit(RUNTIME_CLASS(CPhone), phone.GetPropertyMap());
  EXPECT_EQ(seen.size(), 53u);  // the root and the 52 classes its rows reach (CCalendarItem is a base only)
}

TEST(RuntimeClass, IsKindOfFollowsTheBaseChain) {
  CContact contact;
  EXPECT_TRUE(contact.IsKindOf(RUNTIME_CLASS(CContact)));
  EXPECT_TRUE(contact.IsKindOf(RUNTIME_CLASS(CObjectPhoneItem)));
  EXPECT_TRUE(contact.IsKindOf(RUNTIME_CLASS(CPhoneItem)));
  EXPECT_TRUE(contact.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(contact.IsKindOf(RUNTIME_CLASS(CPropertyPhoneItem)));
  EXPECT_FALSE(contact.IsKindOf(RUNTIME_CLASS(CContacts)));
  EXPECT_STREQ(contact.GetRuntimeClass()->className, "CContact");
}

TEST(ItemLifecycle, ConstructionAndInit) {
  CContact contact;
  // Until Init an item has no row, so its pit reads as -1, while the status and results already
  // hold their starting values.
  EXPECT_EQ(contact.GetDescriptor(), nullptr);
  EXPECT_EQ(contact.GetPit(), -1);
  EXPECT_EQ(contact.GetStatus(), ITEM_NEW);
  EXPECT_EQ(contact.GetLastResult(), S_OK);
  EXPECT_EQ(contact.GetAdapterError(), -1);
  EXPECT_FALSE(contact.IsInitialized());

  CTestRecord record;
  record.Init(kTestRecordRow);
  EXPECT_EQ(record.GetPit(), 10);
  // Of the five rows only 11 and 14 are fixed, so only they exist after Init.
  EXPECT_EQ(Pits(record), (std::vector<int>{11, 14}));
  // A second Init neither rebinds nor adds the fixed children again.
  record.Init(kTestRows[0]);
  EXPECT_EQ(record.GetPit(), 10);
  EXPECT_EQ(Pits(record), (std::vector<int>{11, 14}));
}

TEST(AddChild, AdmitsOptionalOnceListsAlwaysFixedAndUnknownNever) {
  CTestRecord record;
  record.Init(kTestRecordRow);
  CPhoneItem* optional = record.AddChild(13);
  ASSERT_NE(optional, nullptr);
  EXPECT_EQ(optional->GetPit(), 13);
  EXPECT_TRUE(optional->IsInitialized());
  EXPECT_EQ(record.AddChild(13), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_NE(record.AddChild(12), nullptr);
  EXPECT_EQ(record.AddChild(11), nullptr);
  EXPECT_EQ(record.AddChild(14), nullptr);
  EXPECT_EQ(record.AddChild(99), nullptr);
  // Init's fixed children come first, then the added ones in the order of the calls, not of the
  // map. The refused adds leave no gaps.
  EXPECT_EQ(Pits(record), (std::vector<int>{11, 14, 13, 12, 12, 12}));
  // With several children of one PIT, FindChild gives the first, here the one at index 3 after 11,
  // 14 and 13.
  EXPECT_EQ(record.FindChild(12), record.GetChild(3));
  EXPECT_EQ(record.FindChild(99), nullptr);
}

TEST(AddChild, ARowWhoseClassCannotBeCreatedThrowsAndAddsNothing) {
  CTestRecord record;
  record.Init(kTestRecordRow);
  // Row 15 is a list and so admits another child; the exception comes from creating it, and the
  // two fixed children remain alone.
  EXPECT_THROW(record.AddChild(15), CMemoryException);
  EXPECT_EQ(record.GetChildCount(), 2u);
}

TEST(AddChild, RemovingAnOptionalChildAdmitsItAgain) {
  CCallerGroup group;
  ASSERT_NE(group.AddChild(302), nullptr);
  EXPECT_EQ(group.AddChild(302), nullptr);
  // The group was never initialised, so the optional child is its only one and sits at index 0.
  // Removing it must also release its place in the occurrence count, or the next add would be
  // refused.
  group.RemoveChild(0);
  EXPECT_NE(group.AddChild(302), nullptr);
}

TEST(Occurrence, IsMultipleAndIsSingle) {
  CTestRecord record;
  struct Case {
    int pit;
    // Multiple here means not fixed, so the optional row 13 counts as multiple although it holds
    // one child at most. An unknown pit is neither. The answers come from the map, hence no Init.
    bool multiple, single;
  } cases[] = {{11, false, true}, {12, true, false}, {13, true, false}, {14, false, true}, {99, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(record.IsMultiple(c.pit), c.multiple) << c.pit;
    EXPECT_EQ(record.IsSingle(c.pit), c.single) << c.pit;
  }
}

TEST(RemoveOptionalChildren, KeepsFixedChildrenWithTheirValuesAndResetsTheCounts) {
  CTestRecord record;
  record.Init(kTestRecordRow);
  static_cast<CPropertyPhoneItem*>(record.FindChild(11))->SetLong(42, ITEM_READ, S_OK, -1);
  record.AddChild(12);
  record.AddChild(13);
  record.AddChild(12);
  // Kept to show that the fixed object is the same one afterwards, not a fresh copy.
  CPhoneItem* fixedObject = record.FindChild(14);
  record.RemoveOptionalChildren();
  EXPECT_EQ(Pits(record), (std::vector<int>{11, 14}));
  EXPECT_EQ(static_cast<CPropertyPhoneItem*>(record.FindChild(11))->GetLong(), 42);
  EXPECT_EQ(record.FindChild(14), fixedObject);
  // The optional child is admitted again only if its count went back to zero with the removal.
  EXPECT_NE(record.AddChild(13), nullptr);
}

// No time is asserted. Removing children one by one from the front would shift about 20 billion
// entries for 200000 children, and the test would visibly stall.
TEST(RemoveOptionalChildren, IsLinearInTheChildren) {
  CContact contact;
  for (int i = 0; i < 200000; ++i) ASSERT_NE(contact.AddChild(208), nullptr);
  contact.RemoveOptionalChildren();
  EXPECT_EQ(contact.GetChildCount(), 0u);
}

TEST(ChildIterator, FiltersByClassByPitOrNotAtAll) {
  CMessages messages;
  messages.Init(*CPhone::propertyMap.FindRow(1000));
  messages.AddChild(1020);
  messages.AddChild(1006);
  messages.AddChild(1020);
  auto collect = [](CChildIterator it) {
    std::vector<int> pits;
    while (CPhoneItem* child = it.Next()) pits.push_back(child->GetPit());
    return pits;
  };
  // 1007 leads because it is the fixed child Init created; the other three follow in the order
  // they were added.
  EXPECT_EQ(collect(CChildIterator(messages)), (std::vector<int>{1007, 1020, 1006, 1020}));
  EXPECT_EQ(collect(CChildIterator(messages, 1020)), (std::vector<int>{1020, 1020}));
  EXPECT_EQ(collect(CChildIterator(messages, RUNTIME_CLASS(CMessage))), (std::vector<int>{1020, 1020}));
  EXPECT_EQ(collect(CChildIterator(messages, RUNTIME_CLASS(CPropertyPhoneItem))), std::vector<int>{});

  // Children appended while walking are still reached.
  CChildIterator it(messages, 1020);
  int seen = 0;
  // The second match appends one more, which the walk then reaches as the third. The condition
  // holds only once, so the loop ends.
  while (it.Next())
    if (++seen == 2) messages.AddChild(1020);
  EXPECT_EQ(seen, 3);
}

TEST(DefaultOperations, RecurseIntoObjectChildrenAndSetStatus) {
  CPhone phone;
  // The default operations must work without a host or services.
  CTaskContext ctx(TASK_READ, nullptr, nullptr);
  auto& phonebook = Object(phone, 100);
  phonebook.ReadFromPhone(ctx);
  EXPECT_EQ(phonebook.GetStatus(), ITEM_READ);
  EXPECT_EQ(Object(phonebook, 101).GetStatus(), ITEM_READ);
  EXPECT_EQ(Object(phonebook, 102).GetStatus(), ITEM_READ);
  phonebook.WriteToPhone(ctx);
  EXPECT_EQ(Object(phonebook, 101).GetStatus(), ITEM_WRITTEN);
  phonebook.EraseFromPhone(ctx);
  // The default erase leaves the status alone, so the child still shows the earlier write.
  EXPECT_EQ(Object(phonebook, 101).GetStatus(), ITEM_WRITTEN);
  // A value child is never part of the recursion.
  CTestRecord record;
  record.Init(kTestRecordRow);
  record.ReadFromPhone(ctx);
  EXPECT_EQ(record.GetStatus(), ITEM_READ);
  EXPECT_EQ(Object(record, 14).GetStatus(), ITEM_READ);
  EXPECT_EQ(record.FindChild(11)->GetStatus(), ITEM_NEW);
}

// A group is announced only if it is both supported and selected; one case for each refusal shows
// that either is enough to silence it.
TEST(GroupForm, AnnouncesTheGroupOnlyWhenChosen) {
  struct Case {
    std::set<int> unsupported, unselected;
    std::vector<int> announced;
  } cases[] = {
      {{}, {}, {100}},
      {{}, {100}, {}},
      {{100}, {}, {}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.unsupported = c.unsupported;
    host.unselected = c.unselected;
    CTaskContext ctx(TASK_WRITE, &host, nullptr);
    CPhone phone;
    auto& phonebook = Object(phone, 100);
    phonebook.WriteToPhone(ctx);
    EXPECT_EQ(host.progress, c.announced);
    // The group asks first about itself; its collections then ask about their own items.
    ASSERT_FALSE(host.supportAsked.empty());
    EXPECT_EQ(host.supportAsked.front(), 100);
    EXPECT_EQ(phonebook.GetStatus(), ITEM_WRITTEN);
    // Checked in every case: a group that is not chosen is not announced, but the write still
    // passes to its children.
    EXPECT_EQ(Object(phonebook, 101).GetStatus(), ITEM_WRITTEN);
  }
}

TEST(SharedCounts, CountOnlyWhatIsChosenAndFilled) {
  FakeHost host;
  CTaskContext ctx(TASK_WRITE, &host, nullptr);
  CTestRecord record;
  record.Init(kTestRecordRow);
  record.CountUnitIfChosen(ctx);
  EXPECT_EQ(ctx.GetProgressTotal(), 1);
  // The two fixed children already make the record filled, so this adds one unit.
  record.CountUnitIfChosenAndFilled(ctx);
  EXPECT_EQ(ctx.GetProgressTotal(), 2);
  record.AddChild(12);
  // Adds three units, taking the total from 2 to 5, and reaches the overridden CountEraseWork
  // once.
  record.CountEraseThenChildren(ctx);
  EXPECT_EQ(record.eraseCounts, 1);
  EXPECT_EQ(ctx.GetProgressTotal(), 5);

  // Pit 10 is the record itself. Once it is unselected none of the three helpers adds a unit, and
  // the erase count is not even asked for, so 1 and 5 stand.
  host.unselected = {10};
  record.CountUnitIfChosen(ctx);
  record.CountUnitIfChosenAndFilled(ctx);
  record.CountEraseThenChildren(ctx);
  EXPECT_EQ(record.eraseCounts, 1);
  EXPECT_EQ(ctx.GetProgressTotal(), 5);

  // Filled means holding any child at all.
  struct CExposedBookmarks : CWAPBookmarks {
    using CObjectPhoneItem::CountUnitIfChosenAndFilled;
  } bookmarks;
  // The bookmarks are not the refused pit 10, so only their being empty keeps the total at 5. One
  // added bookmark makes it 6.
  bookmarks.CountUnitIfChosenAndFilled(ctx);
  EXPECT_EQ(ctx.GetProgressTotal(), 5);
  bookmarks.AddChild(840);
  bookmarks.CountUnitIfChosenAndFilled(ctx);
  EXPECT_EQ(ctx.GetProgressTotal(), 6);
}

TEST(ItemDump, NamesEveryChild) {
  CPhone phone;
  std::ostringstream out;
  Object(phone, 100).DumpChildren(out);
  // Looks only for the class name and pit of each child, leaving the rest of the dump's layout
  // free to change.
  EXPECT_NE(out.str().find("CContacts pit 101"), std::string::npos);
  EXPECT_NE(out.str().find("CCallerGroups pit 102"), std::string::npos);
}

}  // namespace

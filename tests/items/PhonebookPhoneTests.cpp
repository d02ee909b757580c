// Contacts, SIM contacts and caller groups on the simulated phone, driven by the engine's read,
// write and erase tasks as a client drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "PhoneItemTest.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using itemtest::Fields;
using itemtest::FieldsOf;
using itemtest::Object;

// A phone image of the given model with the given phonebook and tone list (JSON members).
std::string Image(const std::string& productCode, const std::string& phonebook, const std::string& tones = "[]") {
  return R"({"version": 1, "identity": {"productCode": ")" + productCode +
         R"(", "imei": "356938035643809", "phoneId": "T-1"}, "connection": {"networkType": 1, "mediaType": 5},
            "phonebook": )" + phonebook + R"(, "tones": )" + tones + "}";
}

class PhonebookTest : public itemtest::PhoneItemTest {
 protected:

  const CObjectPhoneItem& Collection(int pit) const {
    return Object(Object(engine->GetMemory()->FindChild(PIT_PHONEBOOK)).FindChild(pit));
  }
  // The records of one PIT in memory, each as its fields.
  std::vector<Fields> Records(int collection, int pit) const {
    std::vector<Fields> records;
    const CObjectPhoneItem& items = Collection(collection);
    for (std::size_t i = 0; i < items.GetChildCount(); ++i)
      if (items.GetChild(i)->GetPit() == pit) records.push_back(FieldsOf(Object(items.GetChild(i))));
    return records;
  }
  std::vector<Fields> Contacts(int pit = PIT_CONTACT) const { return Records(PIT_PHONEBOOK_CONTACTS, pit); }
  std::vector<Fields> Groups() const { return Records(PIT_PHONEBOOK_CALLERGROUPS, PIT_CALLERGROUP); }

  CObjectPhoneItem& NewCollection(int pit) {
    if (!engine->GetMemory()) engine->ReplaceMemory();
    return const_cast<CObjectPhoneItem&>(Collection(pit));
  }
  using PhoneItemTest::AddRecord;
  CObjectPhoneItem& AddRecord(int collection, int pit, const Fields& fields) {
    return AddRecord(NewCollection(collection), pit, fields);
  }
  void SetIcon(CObjectPhoneItem& group, const std::vector<BYTE>& bytes) {
    std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    for (LONG i = 0; i < static_cast<LONG>(bytes.size()); ++i) SafeArrayPutElement(array.get(), &i, &bytes[i]);
    static_cast<CPropertyPhoneItem&>(*group.AddChild(PIT_CALLERGROUP_ICON))
        .SetArray(array.get(), VT_ARRAY | VT_UI1, ITEM_READ, S_OK, -1);
  }
  std::vector<BYTE> IconOfGroup(std::size_t index) const {
    const CObjectPhoneItem& group = Object(Collection(PIT_PHONEBOOK_CALLERGROUPS).GetChild(index));
    const auto* icon = static_cast<const CPropertyPhoneItem*>(group.FindChild(PIT_CALLERGROUP_ICON));
    std::vector<BYTE> bytes;
    if (!icon) return bytes;
    const std::unique_ptr<SAFEARRAY> array = icon->GetArray();
    for (LONG i = 0; i < static_cast<LONG>(array->Count()); ++i) {
      BYTE b = 0;
      SafeArrayGetElement(array.get(), &i, &b);
      bytes.push_back(b);
    }
    return bytes;
  }
  // The engine items named by the progress events since the last call.
  std::vector<int> ProgressItems() {
    std::vector<int> items;
    for (const std::string& line : Taken("ProgressResp("))
      items.push_back(std::stoi(line.substr(line.rfind(',') + 1)));
    return items;
  }
};

constexpr char kGroupIcon[] = R"({"format": [4, 0, 72, 14], "bytes": "00480e01ffff"})";

// ---- reading ----

TEST_F(PhonebookTest, ReadingTheDemoPhoneFillsContactsSimContactsAndGroups) {
  AttachImage([] {
    std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/demo.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  Select({TSL_ENG_ITEM_PHONEBOOK});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});

  const std::vector<Fields> contacts = Contacts();
  ASSERT_EQ(contacts.size(), 12u);
  EXPECT_EQ(contacts[0], (Fields{{202, "Anna Berg"}, {210, "+358401234567"}, {208, "+35891234567"},
                                 {205, "anna.berg@example.org"}, {217, "1"}, {226, "http://anna.example.org"}}));
  EXPECT_EQ(contacts[6].front(), (std::pair<int, std::string>{202, "Greta Holm"}));  // the line break went
  EXPECT_EQ(contacts[4].back(), (std::pair<int, std::string>{224, "2"}));
  // The ring tone arrives as a number although its row is text.
  const CObjectPhoneItem& bertil = Object(Collection(PIT_PHONEBOOK_CONTACTS).GetChild(1));
  EXPECT_EQ(static_cast<const CPropertyPhoneItem*>(bertil.FindChild(220))->GetVariant().vt, VT_I4);

  const std::vector<Fields> sim = Contacts(PIT_CONTACT_SIM);
  ASSERT_EQ(sim.size(), 6u);
  EXPECT_EQ(sim[5], (Fields{{202, "Emergency"}, {208, "112"}}));

  const std::vector<Fields> groups = Groups();
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[0], (Fields{{308, "RM-2040"}, {301, "1"}, {302, "Family"}, {303, "3"}, {304, "true"},
                               {306, "bytes:130"}, {307, "1"}}));  // the model first
  for (std::size_t slot = 0; slot < groups.size(); ++slot) EXPECT_EQ(groups[slot][1].second, std::to_string(slot + 1));
}

// The first number of a contact goes with the names and numbers, whatever its kind; a later
// general number goes with the additional numbers. Numeric fields come whatever is selected.
TEST_F(PhonebookTest, TheFirstNumberTravelsWithTheNamesAndNumbers) {
  struct Case {
    std::initializer_list<int> selected;
    Fields fields;
    std::vector<int> progress;
  } cases[] = {
      {{TSL_ENG_ITEM_CONTACTS_NAME_NUMBER},
       {{202, "Ann"}, {210, "+1"}, {217, "3"}},
       {-1, 100, 105, 110, 110, 140, 105}},
      {{TSL_ENG_ITEM_CONTACTS_NAME_NUMBER, TSL_ENG_ITEM_CONTACTS_ADD_NUMBERS},
       {{202, "Ann"}, {210, "+1"}, {208, "+2"}, {217, "3"}},
       {-1, 100, 105, 110, 110, 120, 140, 105}},
      {{TSL_ENG_ITEM_CONTACTS_ADD_NUMBERS}, {{208, "+2"}, {217, "3"}}, {-1, 100, 105, 120, 140, 105}},
  };
  AttachImage(Image("RM-2040", R"({"phone": {"contacts": [{"fields": [[1, "Ann"], [9, "+1"], [7, "+2"], [16, 3]]}]}})"));
  for (const Case& c : cases) {
    Select(c.selected);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Contacts(), std::vector<Fields>{c.fields});
    EXPECT_EQ(ProgressItems(), c.progress);
  }
}

TEST_F(PhonebookTest, FailuresWhileReadingAreReportedAndTheReadGoesOn) {
  struct Case {
    const char* operation;
    LONG adapterError;
    LONG times;
    std::vector<std::string> errors;
    std::size_t contacts;
  } cases[] = {
      // The end of the enumeration is no error; any other failure of the first read is.
      {"PhonebookService.ReadEntry", 7685, 1, {}, 0},
      {"PhonebookService.ReadEntry", 6150, 1, {"AdapterError(6150,105)"}, 0},
      {"PhonebookService.GetMemoryStatus", 6151, 1, {"AdapterError(6151,105)"}, 2},
      // One field that cannot be read leaves the others.
      {"PhonebookEntry.GetFieldText", 6152, 1, {"AdapterError(6152,105)"}, 2},
      {"PhonebookEntry.GetFieldCount", 6153, 1, {"AdapterError(6153,105)"}, 2},
  };
  AttachImage(Image("RM-2040", R"({"phone": {"contacts": [{"fields": [[1, "Ann"], [9, "+1"]]}, {"fields": [[1, "Bo"]]}]}})"));
  Select({TSL_ENG_ITEM_CONTACTS});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    SetFault(c.operation, E_FAIL, c.adapterError, c.times);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), c.errors);
    EXPECT_EQ(Contacts().size(), c.contacts);
    control->ClearFaults();
  }
  SetFault("PhonebookEntry.GetFieldText", E_FAIL, 6152, 1);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Contacts(), (std::vector<Fields>{{{210, "+1"}}, {{202, "Bo"}}}));
}

// A field of a kind the engine has no row for (type 0, 25 and up) is dropped like any field
// whose item is not chosen; one that would be kept is told once for its contact with E_POINTER,
// and the read goes on.
TEST_F(PhonebookTest, FieldsOfUnknownKindsAreLeftOutAndToldOncePerContact) {
  const std::string pointer = std::to_string(E_POINTER);
  struct Case {
    std::initializer_list<int> selected;
    std::vector<std::string> errors;
  } cases[] = {
      // Type 0 is an additional-information field (item 130), which is not chosen here.
      {{TSL_ENG_ITEM_CONTACTS_NAME_NUMBER, TSL_ENG_ITEM_CONTACTS_SIM},
       {"ComError(" + pointer + ",105)", "ComError(" + pointer + ",150)"}},
      {{TSL_ENG_ITEM_CONTACTS, TSL_ENG_ITEM_CONTACTS_SIM},
       {"ComError(" + pointer + ",105)", "ComError(" + pointer + ",105)", "ComError(" + pointer + ",150)"}},
  };
  AttachImage(Image("RM-2040", R"({"phone": {"contacts": [{"fields": [[1, "Ann"], [0, "zero"], [9, "+1"]]},
      {"fields": [[1, "Bo"], [25, "newer"], [40, "newest"], [9, "+2"]]}]},
    "sim": {"contacts": [{"fields": [[1, "Mum"], [0, "zero"], [7, "+3"]]}]}})"));
  for (const Case& c : cases) {
    Select(c.selected);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Taken("ComError"), c.errors);
    EXPECT_EQ(Contacts(), (std::vector<Fields>{{{202, "Ann"}, {210, "+1"}}, {{202, "Bo"}, {210, "+2"}}}));
    EXPECT_EQ(Contacts(PIT_CONTACT_SIM), (std::vector<Fields>{{{202, "Mum"}, {208, "+3"}}}));
  }
}

TEST_F(PhonebookTest, ALegacyPhoneIsReadLocationByLocationAndNeverChanged) {
  AttachImage(Image("NHX-8", R"({"phone": {"capacity": 9, "contacts": [
      {"location": 2, "fields": [[1, "Olavi\nK"], [7, "+1"], [16, 0]]},
      {"location": 9, "fields": [[1, "Seppo"], [9, "+2"]]}]},
    "sim": {"capacity": 3, "contacts": [{"location": 3, "fields": [[1, "Koti"], [7, "+3"]]}]},
    "callerGroups": [{"name": "Family", "icon": )" + std::string(kGroupIcon) + R"(}, {"name": "VIP"}]})"));
  Select({TSL_ENG_ITEM_PHONEBOOK});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});  // empty locations are no error
  EXPECT_EQ(Contacts(), (std::vector<Fields>{{{202, "Olavi K"}, {219, "+1"}, {217, "1"}},
                                             {{202, "Seppo"}, {219, "+2"}, {217, "1"}}}));
  EXPECT_EQ(Contacts(PIT_CONTACT_SIM), (std::vector<Fields>{{{202, "Koti"}, {219, "+3"}, {217, "1"}}}));
  // Slots count from 0 there; the memory counts groups from 1. No vibration on these models.
  const std::vector<Fields> groups = Groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (Fields{{308, "NHX-8"}, {301, "1"}, {302, "Family"}, {303, "0"}, {304, "false"}, {306, "bytes:6"}}));
  EXPECT_EQ(groups[1][1], (std::pair<int, std::string>{301, "2"}));

  const std::vector<Fields> before = Contacts();
  const LONG clears = CallCount("BulkClearService.SendRequest");
  ASSERT_EQ(Erase(), S_OK);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(CallCount("BulkClearService.SendRequest"), clears);
  // The groups are written through the current interface, which a legacy phone refuses.
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{"AdapterError(7701,140)"});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Contacts(), before);
  EXPECT_EQ(Groups().size(), 2u);
}

TEST_F(PhonebookTest, ALegacyPhoneWithoutCallerGroupsHasNoneToCountOrRead) {
  AttachImage(Image("NHX-8", R"({"phone": {"capacity": 2, "contacts": [{"fields": [[1, "Olavi"], [7, "+1"]]}]}})"));
  Select({TSL_ENG_ITEM_CALLERGROUPS});
  const LONG reads = CallCount("LegacyPhonebook.ReadCallerGroup");
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Groups().size(), 0u);
  EXPECT_EQ(CallCount("LegacyPhonebook.ReadCallerGroup"), reads);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"ProgressResp(0,0,-1)", "ProgressResp(0,0,100)"}));
}

// ---- erasing ----

TEST_F(PhonebookTest, ContactsAndGroupsChosenTogetherAreClearedByOneRequest) {
  struct Case {
    std::initializer_list<int> selected;
    LONG clears, deletes;
    std::size_t groupsNamed;
  } cases[] = {
      {{TSL_ENG_ITEM_CONTACTS, TSL_ENG_ITEM_CALLERGROUPS}, 1, 0, 0},
      {{TSL_ENG_ITEM_CONTACTS}, 0, 3, 2},
  };
  for (const Case& c : cases) {
    AttachImage(Image("RM-2040", R"({"phone": {"contacts": [{"fields": [[1, "A"]]}, {"location": 5, "fields": [[1, "B"]]},
        {"fields": [[1, "C"]]}]}, "callerGroups": [{"name": "Family"}, {"name": "VIP"}]})"));
    const LONG clears = CallCount("BulkClearService.SendRequest");
    const LONG deletes = CallCount("PhonebookService.DeleteEntry");
    Select(c.selected);
    ASSERT_EQ(Erase(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
    EXPECT_EQ(CallCount("BulkClearService.SendRequest") - clears, c.clears);
    EXPECT_EQ(CallCount("PhonebookService.DeleteEntry") - deletes, c.deletes);
    Select({TSL_ENG_ITEM_PHONEBOOK});
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Contacts().size(), 0u);
    const std::vector<Fields> groups = Groups();
    EXPECT_EQ(std::ranges::count_if(groups, [](const Fields& g) { return !g[2].second.empty(); }),
              static_cast<long>(c.groupsNamed));
    Remove();
  }
}

TEST_F(PhonebookTest, ErasingTheGroupsAloneResetsEverySlot) {
  AttachImage(Image("RM-2040", R"({"phone": {"contacts": [{"fields": [[1, "A"]]}]}, "callerGroups": [
      {"name": "Family", "ringingTone": 3, "iconActive": true, "vibra": 2, "icon": )" + std::string(kGroupIcon) + R"(},
      {"name": "VIP", "ringingTone": 5}]})"));
  Select({TSL_ENG_ITEM_CALLERGROUPS, TSL_ENG_ITEM_CALLERGROUPS_ICON});
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
  Select({TSL_ENG_ITEM_PHONEBOOK});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Contacts().size(), 1u);
  const std::vector<Fields> groups = Groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (Fields{{308, "RM-2040"}, {301, "1"}, {302, ""}, {303, "0"}, {304, "false"}, {306, "bytes:6"},
                               {307, "0"}}));
  EXPECT_EQ(IconOfGroup(0), (std::vector<BYTE>{0, 72, 14, 1, 0, 0}));
}

// ---- writing ----

TEST_F(PhonebookTest, ANameThePhoneFindsTooLongIsShortenedUntilItFits) {
  AttachImage(Image("RM-2040", R"({"phone": {"nameLength": 10}})"));
  AddRecord(PIT_PHONEBOOK_CONTACTS, PIT_CONTACT, {{202, "Abcdefghijklm"}, {210, "+1"}});
  Select({TSL_ENG_ITEM_CONTACTS});
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>(3, "AdapterError(6147,105)"));
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Contacts(), (std::vector<Fields>{{{210, "+1"}, {202, "Abcdefghij"}}}));
}

// A name far too long is cut one character at a time for 16 attempts, each refusal reported, and
// then measured by bisection: the phone keeps the name one-character cutting would give, after a
// number of attempts logarithmic in the name's length, one more report, and no probe left behind.
TEST_F(PhonebookTest, AnEndlessNameIsMeasuredByBisection) {
  const struct {
    const char* what;
    std::u16string name;
    std::size_t kept;  // units of the name the phone ends with
  } cases[] = {
      {"50,000 characters", std::u16string(50000, u'n'), 50},
      // The pair at units 49 and 50 would be split at 50: the cut keeps 49.
      {"a surrogate pair across the limit", std::u16string(49, u'a') + u"\xD83D\xDE00" + std::u16string(200, u'b'), 49},
      // One-character cutting would have taken it at the 17th attempt.
      {"just past the attempts cut one by one", std::u16string(66, u'c'), 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AttachImage(Image("RM-2040", R"({"phone": {"nameLength": 50}})"));
    NewMemory();
    AddRecord(PIT_PHONEBOOK_CONTACTS, PIT_CONTACT, {{202, Utf16ToUtf8(c.name)}, {210, "+1"}});
    Select({TSL_ENG_ITEM_CONTACTS});
    const LONG before = CallCount("PhonebookService.WriteEntry");
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>(17, "AdapterError(6147,105)"));
    const LONG attempts = CallCount("PhonebookService.WriteEntry") - before;
    EXPECT_LE(attempts, 16 + 17 + 1);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Contacts(), (std::vector<Fields>{{{210, "+1"}, {202, Utf16ToUtf8(c.name.substr(0, c.kept))}}}));
  }
}

// No phone takes a name of more than 65,536 units: a longer one is cut to that before the first
// attempt (so that no attempt copies a hostile name whole), and a phone that would take more
// gets the cut name without a refusal.
TEST_F(PhonebookTest, ANameBeyondWhatAnyPhoneTakesIsCutBeforeTheFirstAttempt) {
  AttachImage(Image("RM-2040", R"({"phone": {"nameLength": 100000}})"));
  const std::u16string name(70000, u'n');
  AddRecord(PIT_PHONEBOOK_CONTACTS, PIT_CONTACT, {{202, Utf16ToUtf8(name)}, {210, "+1"}});
  Select({TSL_ENG_ITEM_CONTACTS});
  const LONG before = CallCount("PhonebookService.WriteEntry");
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(CallCount("PhonebookService.WriteEntry") - before, 1);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Contacts(), (std::vector<Fields>{{{210, "+1"}, {202, Utf16ToUtf8(name.substr(0, 65536))}}}));
}

// A phone that refuses every name ends the retries when one character is left.
TEST_F(PhonebookTest, TheRetriesEndWhenTheNameIsCutToOneCharacter) {
  AttachImage(Image("RM-2040", R"({})"));
  AddRecord(PIT_PHONEBOOK_CONTACTS, PIT_CONTACT, {{202, "Alice"}, {210, "+1"}});
  AddRecord(PIT_PHONEBOOK_CONTACTS, PIT_CONTACT, {{210, "+2"}});
  Select({TSL_ENG_ITEM_CONTACTS});
  SetFault("PhonebookService.WriteEntry", E_FAIL, 6147);
  const LONG before = CallCount("PhonebookService.WriteEntry");
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(CallCount("PhonebookService.WriteEntry") - before, 5 + 1);
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>(6, "AdapterError(6147,105)"));
}

// Written fields are sorted: the first number, then the other numbers by kind, the name, the
// addresses; the phone's own fields (voice tag, counters ...) are not written.
TEST_F(PhonebookTest, AContactIsWrittenWithItsFieldsInThePhonesOrder) {
  AttachImage(Image("RM-2040", R"({})"));
  AddRecord(PIT_PHONEBOOK_CONTACTS, PIT_CONTACT,
            {{202, "Ann"}, {204, "note"}, {208, "+8"}, {205, "a@x"}, {209, "+9"}, {221, "17"}, {210, "+10"},
             {203, "Annie"}, {217, "2"}, {213, "+13"}});
  Select({TSL_ENG_ITEM_CONTACTS, TSL_ENG_ITEM_CALLERGROUPS});
  ASSERT_EQ(Write(), S_OK);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Contacts(), (std::vector<Fields>{{{208, "+8"}, {210, "+10"}, {213, "+13"}, {209, "+9"}, {202, "Ann"},
                                              {205, "a@x"}, {204, "note"}, {217, "2"}}}));
}

TEST_F(PhonebookTest, ModelsNineteenAndTwentyOneTakeOneTextAndOneFurtherNumber) {
  struct Case {
    const char* productCode;
    std::size_t fields;
  } cases[] = {{"RH-30", 4}, {"RH-32", 4}, {"RM-2040", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productCode);
    AttachImage(Image(c.productCode, R"({})"));
    NewMemory();
    AddRecord(PIT_PHONEBOOK_CONTACTS, PIT_CONTACT,
              {{202, "Ann"}, {205, "a@x"}, {205, "b@x"}, {210, "+1"}, {209, "+2"}, {211, "+3"}, {213, "+4"}});
    Select({TSL_ENG_ITEM_CONTACTS});
    ASSERT_EQ(Write(), S_OK);
    ASSERT_EQ(Read(), S_OK);
    const std::vector<Fields> contacts = Contacts();
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].size(), c.fields);
    EXPECT_EQ(contacts[0][0], (std::pair<int, std::string>{210, "+1"}));
    // The fields are sorted first (equal ranks may change places), then the limits apply.
    if (c.fields == 4) {
      EXPECT_EQ(contacts[0], (Fields{{210, "+1"}, {213, "+4"}, {202, "Ann"}, {205, "b@x"}}));
    }
    Remove();
  }
}

// SIM contacts go to the SIM when they fit; on a phone without SIM access they go into the
// phone memory, which is erased first even when the phone contacts are not chosen.
TEST_F(PhonebookTest, SimContactsGoWhereThePhoneCanKeepThem) {
  struct Case {
    const char* productCode;
    int simCapacity;
    std::vector<Fields> phone, sim;
  } cases[] = {
      {"RM-2040", 5, {{{202, "Old"}}}, {{{208, "+1"}, {202, "Mum"}}}},
      {"RM-2040", 0, {{{202, "Old"}}, {{208, "+1"}, {202, "Mum"}}}, {}},
      {"RH-14", 5, {{{208, "+1"}, {202, "Mum"}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productCode);
    AttachImage(Image(c.productCode, R"({"phone": {"contacts": [{"fields": [[1, "Old"]]}]}, "sim": {"capacity": )" +
                                         std::to_string(c.simCapacity) + "}}"));
    NewMemory();
    AddRecord(PIT_PHONEBOOK_CONTACTS, PIT_CONTACT_SIM, {{202, "Mum"}, {208, "+1"}});
    Select({TSL_ENG_ITEM_CONTACTS_SIM});
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
    Select({TSL_ENG_ITEM_CONTACTS, TSL_ENG_ITEM_CONTACTS_SIM});
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Contacts(), c.phone);
    EXPECT_EQ(Contacts(PIT_CONTACT_SIM), c.sim);
    Remove();
  }
}

// A group's tone goes back only to a phone of the model it was read from, and only when that
// phone's tone list offers it; the records overwrite the slots in order.
TEST_F(PhonebookTest, GroupTonesAreWrittenOnlyWhereTheyMeanTheSameTone) {
  struct Case {
    const char* readFrom;
    const char* tone;
    const char* written;
  } cases[] = {
      {"RM-2040", "3", "3"},   // offered
      {"RM-2040", "6", "0"},   // in the list but not to be used
      {"RM-2040", "42", "0"},  // not in the list
      {"RM-2050", "3", "7"},   // another model: the phone keeps its tone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tone);
    AttachImage(Image("RM-2040", R"({"callerGroups": [{"name": "Family", "ringingTone": 7}, {"name": "VIP"}, {"name": "Work"}]})",
                      R"([{"id": 3}, {"id": 6, "flag": 0}, {"id": 7}])"));
    NewMemory();
    AddRecord(PIT_PHONEBOOK_CALLERGROUPS, PIT_CALLERGROUP, {{308, c.readFrom}, {301, "5"}, {302, "Friends"}, {303, c.tone}});
    AddRecord(PIT_PHONEBOOK_CALLERGROUPS, PIT_CALLERGROUP, {{302, "Colleagues"}});
    Select({TSL_ENG_ITEM_CALLERGROUPS});
    ASSERT_EQ(Write(), S_OK);
    // Slot 1 keeps its own number: the refusal of 5 is reported, and the rest of the group goes.
    EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{"AdapterError(7702,140)"});
    ASSERT_EQ(Read(), S_OK);
    const std::vector<Fields> groups = Groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (Fields{{308, "RM-2040"}, {301, "1"}, {302, "Friends"}, {303, c.written}, {304, "false"}, {307, "0"}}));
    EXPECT_EQ(groups[1][2].second, "Colleagues");
    EXPECT_EQ(groups[2][2].second, "Work");
    Remove();
  }
}

// A value the phone refuses is reported and kept as the phone has it; the rest of the group is
// written. A tone list that cannot be read leaves the tone as the record has it, not 0.
TEST_F(PhonebookTest, RefusalsWhileWritingAGroupAreReportedAndTheRestIsWritten) {
  constexpr HRESULT kRefused = static_cast<HRESULT>(0x80040E42);
  const std::string fault = "AdapterError(4242," + std::to_string(TSL_ENG_ITEM_CALLERGROUPS) + ")";
  const std::string toneFault =
      "ComError(" + std::to_string(kRefused) + "," + std::to_string(TSL_ENG_ITEM_PROFILES) + ")";
  struct Case {
    const char* operation;
    std::string event;
    Fields written;  // slot 1 as read back
  } cases[] = {
      {"CallerGroup.SetName", fault, {{302, "Family"}, {303, "3"}}},
      {"CallerGroup.SetRingingTone", fault, {{302, "Friends"}, {303, "7"}}},
      {"Tone.GetToneId", toneFault, {{302, "Friends"}, {303, "3"}}},
      {"Tone.GetToneFlag", toneFault, {{302, "Friends"}, {303, "3"}}},
      {"ToneService.GetToneList", toneFault, {{302, "Friends"}, {303, "3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    AttachImage(Image("RM-2040", R"({"callerGroups": [{"name": "Family", "ringingTone": 7}]})", R"([{"id": 3}])"));
    NewMemory();
    AddRecord(PIT_PHONEBOOK_CALLERGROUPS, PIT_CALLERGROUP, {{308, "RM-2040"}, {302, "Friends"}, {303, "3"}});
    Select({TSL_ENG_ITEM_CALLERGROUPS});
    SetFault(c.operation, kRefused, 4242);
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken(c.event.substr(0, c.event.find('('))), std::vector<std::string>{c.event});
    control->ClearFaults();
    ASSERT_EQ(Read(), S_OK);
    const Fields group = Groups().at(0);
    EXPECT_EQ((Fields{group[2], group[3]}), c.written);
    Remove();
  }
}

// The phone's icon has its size: a longer icon is cut to it; a phone that tells none takes all.
TEST_F(PhonebookTest, AnIconIsWrittenUpToTheSizeOfThePhonesIcon) {
  std::vector<BYTE> icon(100);
  for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<BYTE>(i + 1);
  struct Case {
    std::string phoneIcon;
    std::size_t written;
  } cases[] = {{std::string(100, 'f'), 50}, {"", 100}};
  for (const Case& c : cases) {
    AttachImage(Image("RM-2040", R"({"callerGroups": [{"name": "Family", "icon": {"format": [4, 0, 72, 14], "bytes": ")" +
                                         c.phoneIcon + R"("}}]})"));
    NewMemory();
    SetIcon(AddRecord(PIT_PHONEBOOK_CALLERGROUPS, PIT_CALLERGROUP, {{302, "Family"}}), icon);
    Select({TSL_ENG_ITEM_CALLERGROUPS, TSL_ENG_ITEM_CALLERGROUPS_ICON});
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(IconOfGroup(0), std::vector<BYTE>(icon.begin(), icon.begin() + static_cast<long>(c.written)));
    Remove();
  }
}

// ---- phone to file to phone ----

TEST_F(PhonebookTest, ABackupOfThePhonebookRestoresTheSameContacts) {
  Attach(CopyImage("demo.json"));
  Select({TSL_ENG_ITEM_PHONEBOOK});
  ASSERT_EQ(Read(), S_OK);
  const std::vector<Fields> phone = Contacts(), sim = Contacts(PIT_CONTACT_SIM), groups = Groups();
  const std::string file = (enginetest::SimDir() / "phonebook.csv").string();
  engine->WriteFile(TSL_ENG_ITEM_PHONEBOOK, BSTR(Utf8ToUtf16(file)));
  ASSERT_EQ(Erase(), S_OK);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Contacts().size() + Contacts(PIT_CONTACT_SIM).size(), 0u);

  engine->Initialize();
  Select({TSL_ENG_ITEM_PHONEBOOK});
  engine->ReadFile(TSL_ENG_ITEM_PHONEBOOK, BSTR(Utf8ToUtf16(file)));
  events.Take();
  ASSERT_EQ(Write(), S_OK);
  // The demo phone holds only what it takes: everything goes in at once.
  EXPECT_EQ(Taken("AdapterError"), std::vector<std::string>{});
  ASSERT_EQ(Read(), S_OK);

  // The phone keeps its own fields (voice tags, tones, counters ...) and takes the rest in its order.
  const auto written = [](Fields fields) {
    std::erase_if(fields, [](const auto& f) { return f.first == 203 || f.first == 207 || f.first == 216 || (f.first >= 220 && f.first <= 224); });
    std::ranges::sort(fields);
    return fields;
  };
  const std::vector<Fields> restored = Contacts();
  ASSERT_EQ(restored.size(), phone.size());
  for (std::size_t i = 0; i < phone.size(); ++i) EXPECT_EQ(written(restored[i]), written(phone[i])) << i;
  const std::vector<Fields> simRestored = Contacts(PIT_CONTACT_SIM);
  ASSERT_EQ(simRestored.size(), sim.size());
  for (std::size_t i = 0; i < sim.size(); ++i) EXPECT_EQ(written(simRestored[i]), written(sim[i])) << i;
  EXPECT_EQ(Groups(), groups);
}

}  // namespace

// The ease-of-use settings on the simulated phone (any-key answer, voice mailbox number, MMS
// settings, call registers, phonebook view), driven by the engine's read, write and erase tasks.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Fixtures.h"
#include "SimPhone.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/phonebook/PhonebookViewSettings.h"
#include "items/settings/AnyKeyAnswer.h"
#include "items/settings/CallRegisterLists.h"
#include "items/settings/MmsSettings.h"
#include "qcl/QclMms.h"
#include "qcl/QclPhonebook.h"
#include "qcl/QclSettings.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<int, std::string>>;
using Entry = std::pair<int, Fields>;  // a call register entry: its list's PIT and its fields

// The cast is unchecked, so the item must be one that holds a value. A VT_BOOL variant is turned
// into a word here, with every nonzero boolVal, VARIANT_TRUE (-1) included, giving "true". Other
// types use the item's own string form, so a long 2 compares as "2".
std::string Text(const CPhoneItem& item) {
  const auto& value = static_cast<const CPropertyPhoneItem&>(item);
  if (value.GetVariant().vt == VT_BOOL) return value.GetVariant().boolVal ? "true" : "false";
  return Utf16ToUtf8(value.GetString().str());
}

// Neither the type nor the pointer is checked: a failed FindChild result passed in here would be
// dereferenced.
const CObjectPhoneItem& Object(const CPhoneItem* item) { return *static_cast<const CObjectPhoneItem*>(item); }

// Child order is kept, so tests that compare the result check the sequence of the values as well
// as their content. An object without children gives an empty list.
Fields FieldsOf(const CObjectPhoneItem& item) {
  Fields fields;
  for (std::size_t i = 0; i < item.GetChildCount(); ++i)
    fields.emplace_back(item.GetChild(i)->GetPit(), Text(*item.GetChild(i)));
  return fields;
}

// The sections text is pasted in unescaped just before the closing brace. It must therefore be
// empty or start with a comma, as in `, "settings": {"phonebookView": 1}`.
std::string Image(const std::string& productCode, const std::string& sections) {
  return R"({"version": 1, "identity": {"productCode": ")" + productCode +
         R"(", "imei": "356938035643809", "phoneId": "T-1"}, "connection": {"networkType": 1, "mediaType": 5})" +
         sections + "}";
}

constexpr long kEPointer = static_cast<long>(E_POINTER);

class EaseOfUseTest : public enginetest::SimPhoneTest {
 protected:
  // The path is kept for Phone(), which reads the same file back. Events raised while attaching
  // are thrown away so that they cannot show up in a test's expectations.
  void AttachImage(const std::string& path) {
    image = path;
    Attach(path);
    events.Take();
  }
  // Item 0 is deselected before the listed ones are selected, so a call replaces the earlier
  // selection instead of adding to it.
  void Select(std::initializer_list<int> items) {
    engine->Select(0, false);
    for (int item : items) engine->Select(item, true);
  }
  // Each task starts with no events recorded.
  HRESULT Read() { return events.Take(), OnWorker([&] { engine->ReadPhone(); }); }
  // The comma operator empties the event list before the worker runs and returns the worker's
  // result, so Errors() and ProgressTotal() see this task alone.
  HRESULT Write() { return events.Take(), OnWorker([&] { engine->WritePhone(); }); }
  HRESULT Erase() { return events.Take(), OnWorker([&] { engine->ErasePhone(); }); }

  // Memory is created on demand, so a setting can be looked up before anything was read. Both
  // lookups must succeed, since Object() dereferences what they return. The const_cast is there
  // because callers add children and run tasks on the item. Look the setting up again after
  // NewMemory() rather than keeping the reference.
  CObjectPhoneItem& Setting(int pit) {
    if (!engine->GetMemory()) engine->ReplaceMemory();
    const auto& group = Object(engine->GetMemory()->FindChild(PIT_EASEOFUSE));
    return const_cast<CObjectPhoneItem&>(Object(group.FindChild(pit)));
  }
  Fields Values(int pit) { return FieldsOf(Setting(pit)); }
  // The three lists arrive as one flat run of children; the PIT of each child tells which list it
  // belongs to, and the order within the run is preserved.
  std::vector<Entry> CallRegisters() {
    std::vector<Entry> entries;
    const CObjectPhoneItem& lists = Setting(PIT_CALL_REGISTER_LISTS);
    for (std::size_t i = 0; i < lists.GetChildCount(); ++i)
      entries.emplace_back(lists.GetChild(i)->GetPit(), FieldsOf(Object(lists.GetChild(i))));
    return entries;
  }
  // The catalogue's in-memory marks are cleared along with the memory, from item 0 down, so the
  // two do not disagree about what is loaded.
  void NewMemory() {
    engine->ReplaceMemory();
    engine->Catalogue().SetInMemorySubtree(0, false);
  }
  // Every call adds another child and hands it back without a value; the caller sets the value,
  // with status ITEM_READ to make it look as if it came from a phone. NewMemory() has to come
  // before this, or the value is lost with the old memory.
  CPropertyPhoneItem& AddValue(int settingPit, int pit) {
    return static_cast<CPropertyPhoneItem&>(*Setting(settingPit).AddChild(pit));
  }
  // The phone image as the simulated phone saved it.
  Json Phone() {
    // The flush must come first, because the assertions look at the file and not at the
    // simulator's live state.
    control->Flush();
    std::ifstream in(image);
    return Json::parse(in);
  }
  // The events since the last call, without the progress reports.
  std::vector<std::string> Errors() {
    // Take() empties the list, so a test that also wants ProgressTotal() has to ask for that
    // first.
    std::vector<std::string> lines;
    for (const std::string& line : events.Take())
      if (line.rfind("ProgressResp", 0) != 0) lines.push_back(line);
    return lines;
  }
  // The total of the last task's first progress report.
  long ProgressTotal() {
    // Lines() leaves the events in place, unlike Take(). The prefix "ProgressResp(" is 13
    // characters long, so the substring starts at the first argument, and stol stops at the
    // character after the number. The result is -1 when no progress was reported.
    for (const std::string& line : events.Lines())
      if (line.rfind("ProgressResp(", 0) == 0) return std::stol(line.substr(13));
    return -1;
  }

  // Set by AttachImage(); Phone() depends on it.
  std::string image;
};

// Three entries for list 761, two for 762 and four for 763, in the order a read must deliver them.
// An entry without field 202 has a number only.
const std::vector<Entry> kDemoCallRegisters = {
    {761, {{210, "+358401234567"}, {202, "Anna Berg"}}},
    {761, {{208, "+35810081008"}}},
    {761, {{208, "+46812345678"}, {202, "Bertil Carlsson"}}},
    {762, {{208, "+4570112233"}, {202, "David Ek"}}},
    {762, {{208, "+358501112223"}}},
    {763, {{208, "+35891234567"}}},
    {763, {{210, "+358401234567"}, {202, "Anna Berg"}}},
    {763, {{208, "+4570112233"}, {202, "David Ek"}}},
    {763, {{208, "+3589700001"}}},
};

// ---- reading ----

TEST_F(EaseOfUseTest, ReadingTheDemoPhoneFillsEverySetting) {
  AttachImage(CopyImage("demo.json"));
  Select({TSL_ENG_ITEM_EASE_OF_USE});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(Values(PIT_VOICE_MAIL_BOX), (Fields{{720, "+358401000100"}}));
  EXPECT_EQ(Values(PIT_ANY_KEY_ANSWER), (Fields{{770, "true"}}));
  EXPECT_EQ(Values(PIT_PB_VIEW_SETTINGS), (Fields{{791, "2"}}));
  EXPECT_EQ(Values(PIT_MMS), (Fields{{1501, "2"}, {1502, "0"}, {1503, "false"}, {1504, "true"}}));
  EXPECT_EQ(CallRegisters(), kDemoCallRegisters);
}

// Legacy models are read through their legacy interfaces (call registers from location 0), and
// neither written nor erased: their units are still counted.
TEST_F(EaseOfUseTest, LegacyPhonesAreReadButNeitherWrittenNorErased) {
  AttachImage(CopyImage("legacy.json"));
  // Taken before any task, to be compared with the whole image after the write and the erase.
  const Json before = Phone();
  Select({TSL_ENG_ITEM_EASE_OF_USE});
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(Values(PIT_VOICE_MAIL_BOX), (Fields{{720, "+35840700100"}}));
  EXPECT_EQ(Values(PIT_ANY_KEY_ANSWER), (Fields{{770, "true"}}));
  std::vector<std::pair<int, std::string>> numbers;
  // In these legacy entries the number is the second field, whereas the demo phone's entries start
  // with it. at() throws if an entry has just one field, instead of reading past the end.
  for (const auto& [pit, fields] : CallRegisters()) numbers.emplace_back(pit, fields.at(1).second);
  EXPECT_EQ(numbers, (std::vector<std::pair<int, std::string>>{{761, "+35840700002"},
                                                                {761, "+3589700003"},
                                                                {762, "+35840700009"},
                                                                {763, "+35840700001"},
                                                                {763, "+3589700001"},
                                                                {763, "+35850700777"}}));

  // Voice mailbox 1 + 1, call registers 3 + 6 entries, any-key answer 1.
  ASSERT_EQ(Write(), S_OK);
  // The total covers work for settings that the write then leaves untouched on the phone. It is
  // read before Errors(), which would discard the progress events.
  EXPECT_EQ(ProgressTotal(), 12);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(ProgressTotal(), 4);  // voice mailbox 1, call registers 3
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(Phone(), before);
}

// ---- voice mailbox ----

TEST_F(EaseOfUseTest, WritingTheVoiceMailboxDeletesTheOldNumberFirstAndCountsTwoUnits) {
  AttachImage(CopyImage("demo.json"));
  Select({TSL_ENG_ITEM_VOICE_MAILBOX_NUMBER});
  NewMemory();
  AddValue(PIT_VOICE_MAIL_BOX, PIT_VOICE_MAIL_BOX_NUMBER).SetString(BSTR(u"+3585550000"), ITEM_READ, S_OK, -1);
  ASSERT_EQ(Write(), S_OK);
  // One unit is for deleting the old number and one for storing the new one.
  EXPECT_EQ(ProgressTotal(), 2);
  EXPECT_EQ(Phone()["phonebook"]["voiceMailbox"]["contacts"],
            Json::parse(R"([{"location": 1, "fields": [[7, "+3585550000"]]}])"));

  // The old number is gone before the new one is stored: a refused entry leaves none.
  SetFault("PhonebookService.WriteEntry", E_FAIL, 6148, 1);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Errors(), std::vector<std::string>{"AdapterError(6148,420)"});
  // The key itself disappears from the saved image; an empty contact list would not pass.
  EXPECT_FALSE(Phone()["phonebook"].contains("voiceMailbox"));
  // With no number on the phone there is nothing to delete, and that is no error.
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// ---- MMS ----

TEST_F(EaseOfUseTest, ErasingMmsSettingsSendsTheResetValuesAndLeavesTheMemoryAlone) {
  AttachImage(CopyImage("demo.json"));
  Select({TSL_ENG_ITEM_MMS_SETTINGS});
  const Json reset = Json::parse(R"({"allowMms": 0, "incomingMms": 1, "allowAdverts": false, "saveSentMessages": false})");
  NewMemory();
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(Phone()["mms"], reset);
  // The reset values go to the phone only. Had the erase put them into the memory as well, a later
  // write would send them as if they had been read.
  EXPECT_EQ(Values(PIT_MMS), Fields{});

  // Only two of the four values are put into the memory. The write must change just these:
  // allowMms goes from 0 to 2 and saveSentMessages to true, while incomingMms stays 1 and
  // allowAdverts stays false from the preceding reset.
  AddValue(PIT_MMS, PIT_MMS_ALLOW_MMS).SetLong(2, ITEM_READ, S_OK, -1);
  AddValue(PIT_MMS, PIT_MMS_SAVE_SENT_MESSAGES).SetShort(VARIANT_TRUE, ITEM_READ, S_OK, -1);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Phone()["mms"], Json::parse(R"({"allowMms": 2, "incomingMms": 1, "allowAdverts": false, "saveSentMessages": true})"));
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Phone()["mms"], reset);
  // The erase has reset the phone again, yet the memory still holds the two values that were
  // added.
  EXPECT_EQ(Values(PIT_MMS), (Fields{{1501, "2"}, {1504, "true"}}));
}

// ---- call registers ----

// Each call register is erased from its first location on, that location included, on a phone
// that does not come round again; a write rebuilds it from its last entry so the order stays.
// Legacy phones keep everything as it was.
TEST_F(EaseOfUseTest, EverySettingGoesFromThePhoneToAFileAndBack) {
  struct Case {
    const char* image;
    // Tells whether an erase empties the call registers and the voice mailbox on this phone.
    bool erasable;
  } cases[] = {{"demo.json", true}, {"legacy.json", false}};
  const std::string file = (enginetest::SimDir() / "ease-of-use.csv").string();
  for (const Case& c : cases) {
    AttachImage(CopyImage(c.image));
    // Copies the values out as strings, so a snapshot stays valid after the memory behind it is
    // replaced.
    const auto snapshot = [&] {
      return std::tuple{Values(PIT_VOICE_MAIL_BOX), Values(PIT_ANY_KEY_ANSWER), Values(PIT_PB_VIEW_SETTINGS),
                        Values(PIT_MMS), CallRegisters()};
    };
    Select({TSL_ENG_ITEM_EASE_OF_USE});
    ASSERT_EQ(Read(), S_OK);
    const auto read = snapshot();
    // The file has to be written while the memory still holds the first reading; the read after
    // the erase refills the memory from the emptied phone.
    engine->WriteFile(TSL_ENG_ITEM_EASE_OF_USE, BSTR(Utf8ToUtf16(file)));

    ASSERT_EQ(Erase(), S_OK);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(CallRegisters().empty(), c.erasable) << c.image;
    EXPECT_EQ(Values(PIT_VOICE_MAIL_BOX).empty(), c.erasable) << c.image;

    // Initializing between the erase and the load keeps the memory of the last read out of the
    // restore, so what is written comes from the file. The selection is made again afterwards.
    engine->Initialize();
    Select({TSL_ENG_ITEM_EASE_OF_USE});
    engine->ReadFile(TSL_ENG_ITEM_EASE_OF_USE, BSTR(Utf8ToUtf16(file)));
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.image;
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(snapshot(), read) << c.image;
    if (c.erasable) {
      // Comparing with the fixed list as well catches entries that were already in the wrong order
      // in the first reading, which a snapshot compared with a snapshot would miss.
      EXPECT_EQ(CallRegisters(), kDemoCallRegisters);
    }
    // Detaches this phone before the next round attaches another image.
    Remove();
  }
}

// An entry the phone will not give up ends its list after three failures in a row; every
// failure is reported and the task goes on.
TEST_F(EaseOfUseTest, ACallRegisterEraseThatKeepsFailingEndsAfterThreeFailures) {
  struct Case {
    const char* operation;
    // Nine is three lists times three failures, not the nine entries of the demo phone. Reading is
    // among the cases because an erase also reads entries, so either operation can hold it up.
    LONG calls;  // of the failing operation: three per list
  } cases[] = {{"PhonebookService.DeleteEntry", 9}, {"PhonebookService.ReadEntry", 9}};
  AttachImage(CopyImage("demo.json"));
  Select({TSL_ENG_ITEM_CALL_REGISTER_LISTS});
  for (const Case& c : cases) {
    SetFault(c.operation, E_FAIL, 6150);
    // The call counter runs on across the cases, so only the difference belongs to this erase.
    const LONG before = CallCount(c.operation);
    ASSERT_EQ(Erase(), S_OK);
    EXPECT_EQ(CallCount(c.operation) - before, c.calls) << c.operation;
    EXPECT_EQ(Errors(), std::vector<std::string>(9, "AdapterError(6150,440)")) << c.operation;
    // Without this the fault on deleting would still be active while the fault on reading is
    // tested.
    control->ClearFaults();
  }
  // A list the phone ends with "no entry" is simply done.
  SetFault("PhonebookService.DeleteEntry", E_FAIL, QCL_ERROR_EMPTY_LOCATION);
  // The call fails with E_FAIL as before; it is the adapter error code that marks the end of the
  // list and keeps it from being reported or retried.
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// A list that could not be emptied is not written over: the phone keeps its entries once, and
// only the lists that were emptied are rewritten.
TEST_F(EaseOfUseTest, ACallRegisterWhoseEraseFailedIsNotWrittenOnTop) {
  AttachImage(CopyImage("demo.json"));
  Select({TSL_ENG_ITEM_CALL_REGISTER_LISTS});
  ASSERT_EQ(Read(), S_OK);
  struct Case {
    const char* operation;
    LONG count;  // failing calls: the status of every list, or three reads of the first list
    std::vector<std::string> errors;
  } cases[] = {
      {"PhonebookService.GetMemoryStatus", QCLSIM_ALWAYS, std::vector<std::string>(3, "AdapterError(6150,440)")},
      {"PhonebookService.ReadEntry", 3, std::vector<std::string>(3, "AdapterError(6150,440)")},
  };
  for (const Case& c : cases) {
    SetFault(c.operation, E_FAIL, 6150, c.count);
    ASSERT_EQ(Write(), S_OK) << c.operation;
    EXPECT_EQ(Errors(), c.errors) << c.operation;
    control->ClearFaults();
    NewMemory();
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(CallRegisters(), kDemoCallRegisters) << c.operation;
  }
}

// ---- single settings ----

TEST_F(EaseOfUseTest, ViewTwoIsWrittenAsZeroOnModels22And25) {
  struct Case {
    const char* productCode;
    int written;
  } cases[] = {{"RH-34", 0}, {"RM-2012", 0}, {"RM-2040", 2}};
  for (const Case& c : cases) {
    // The image starts with view 1, so an expected 0 or 2 can only be there because the write put
    // it there.
    AttachImage(WriteImage(Image(c.productCode, R"(, "settings": {"phonebookView": 1})")));
    Select({TSL_ENG_ITEM_PHONEBOOK_VIEW_SETTINGS});
    NewMemory();
    AddValue(PIT_PB_VIEW_SETTINGS, PIT_PB_VIEW_STATE).SetLong(2, ITEM_READ, S_OK, -1);
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.productCode;
    EXPECT_EQ(Phone()["settings"]["phonebookView"], c.written) << c.productCode;
    Remove();
  }
}

TEST_F(EaseOfUseTest, AnyKeyAnswerAndViewGoBackToThePhone) {
  AttachImage(WriteImage(Image("RM-2040", R"(, "settings": {"anyKeyAnswer": 0, "phonebookView": 1})")));
  Select({TSL_ENG_ITEM_ANY_KEY_ANSWER, TSL_ENG_ITEM_PHONEBOOK_VIEW_SETTINGS});
  NewMemory();
  AddValue(PIT_ANY_KEY_ANSWER, PIT_ANY_KEY_ANSWER_CHOICE).SetShort(VARIANT_TRUE, ITEM_READ, S_OK, -1);
  AddValue(PIT_PB_VIEW_SETTINGS, PIT_PB_VIEW_STATE).SetLong(3, ITEM_READ, S_OK, -1);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(ProgressTotal(), 2);
  EXPECT_EQ(Setting(PIT_ANY_KEY_ANSWER).GetStatus(), ITEM_WRITTEN);
  EXPECT_EQ(Setting(PIT_PB_VIEW_SETTINGS).GetStatus(), ITEM_WRITTEN);
  // VARIANT_TRUE is stored as the number -1. The saved section also holds a welcomeText that the
  // starting image did not have, and comparing the whole section has to allow for it.
  EXPECT_EQ(Phone()["settings"], Json::parse(R"({"welcomeText": "", "anyKeyAnswer": -1, "phonebookView": 3})"));
  // Neither is ever erased.
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(Phone()["settings"]["phonebookView"], 3);
}

// A value the phone did not give is not kept, so a later write cannot pass it off as the phone's.
TEST_F(EaseOfUseTest, AFailedValueReadKeepsNothingAndIsReportedForTheValue) {
  AttachImage(CopyImage("demo.json"));
  Select({TSL_ENG_ITEM_ANY_KEY_ANSWER, TSL_ENG_ITEM_PHONEBOOK_VIEW_SETTINGS, TSL_ENG_ITEM_MMS_SETTINGS});
  // With an adapter error of 0 the failure is reported as a ComError carrying the HRESULT; a
  // nonzero code, as in the voice mailbox test, gives an AdapterError. This one fault hits both
  // the any-key answer and the view.
  SetFault("Setting.GetValue", E_FAIL, 0);
  SetFault("MmsSettings.GetIncomingMms", E_FAIL, 0);
  ASSERT_EQ(Read(), S_OK);
  const std::string failed = std::to_string(static_cast<long>(E_FAIL));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"ComError(" + failed + ",470)", "ComError(" + failed + ",480)",
                                                "ComError(" + failed + ",490)"}));
  EXPECT_EQ(Values(PIT_ANY_KEY_ANSWER), Fields{});
  EXPECT_EQ(Values(PIT_PB_VIEW_SETTINGS), Fields{});
  // One failing getter costs only its own value: 1502 is missing and the other three are kept.
  EXPECT_EQ(Values(PIT_MMS), (Fields{{1501, "2"}, {1503, "false"}, {1504, "true"}}));

  control->ClearFaults();
  const LONG stored = CallCount("SettingsService.SetSetting");
  ASSERT_EQ(Write(), S_OK);
  // The view and any-key answer have no value in the memory, so the write must not store either of
  // them.
  EXPECT_EQ(CallCount("SettingsService.SetSetting"), stored);
}

TEST_F(EaseOfUseTest, AValueThatCannotBeSentIsReportedAndNotStored) {
  AttachImage(CopyImage("demo.json"));
  Select({TSL_ENG_ITEM_ANY_KEY_ANSWER, TSL_ENG_ITEM_PHONEBOOK_VIEW_SETTINGS});
  NewMemory();
  AddValue(PIT_ANY_KEY_ANSWER, PIT_ANY_KEY_ANSWER_CHOICE).SetShort(VARIANT_FALSE, ITEM_READ, S_OK, -1);
  // The overflow is reported for this value and not the E_FAIL that the fault gives SetValue, so
  // the conversion to 16 bits fails before the setting object is asked to take it.
  AddValue(PIT_PB_VIEW_SETTINGS, PIT_PB_VIEW_STATE).SetLong(70000, ITEM_READ, S_OK, -1);  // beyond 16 bits
  SetFault("Setting.SetValue", E_FAIL, 0);
  const LONG stored = CallCount("SettingsService.SetSetting");
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"ComError(" + std::to_string(static_cast<long>(E_FAIL)) + ",470)",
                                                "ComError(" + std::to_string(static_cast<long>(DISP_E_OVERFLOW)) + ",480)"}));
  EXPECT_EQ(CallCount("SettingsService.SetSetting"), stored);
  // A value that was not sent must not leave its setting marked as written. The phone also keeps
  // its -1, which differs from the VARIANT_FALSE that was to be sent.
  EXPECT_EQ(Setting(PIT_ANY_KEY_ANSWER).GetStatus(), ITEM_NEW);
  EXPECT_EQ(Phone()["settings"]["anyKeyAnswer"], -1);
}

// ---- services that break their word ----

// Settings and MMS services that succeed without handing out an object.
class EmptyHandedServices final : public tsl::com::Object<IQclSettingsService, IQclMmsService> {
 public:
  // S_OK with a null object is the case under test: a caller that checks only the HRESULT would go
  // on to use a null pointer.
  HRESULT GetSetting(LONG, IQclSetting** setting) override {
    ++calls;
    *setting = nullptr;
    return S_OK;
  }
  HRESULT SetSetting(LONG, IQclSetting*) override { return ++calls, S_OK; }
  HRESULT GetFlashlightSettings(VARIANT*) override { return ++calls, E_NOTIMPL; }
  HRESULT PutFlashlightSettings(const VARIANT&) override { return ++calls, E_NOTIMPL; }
  HRESULT GetSettings(IQclMmsSettings** settings) override {
    ++calls;
    *settings = nullptr;
    return S_OK;
  }
  HRESULT PutSettings(IQclMmsSettings*) override { return ++calls, S_OK; }
  // Counted in every method, including those that fail, so zero proves that the service was not
  // called at all.
  int calls = 0;
};

// Runs the setting items directly against a task context and a fake host, bypassing the engine's
// tasks, so a chosen phone model can be combined with services that misbehave.
class BrokenServiceTest : public EaseOfUseTest {
 protected:
  // The base SetUp() must run first because NewMemory() uses the engine. The host reports
  // everything as selected and supported, so no item is passed over for that reason.
  void SetUp() override {
    EaseOfUseTest::SetUp();
    host.selected = host.supported = true;
    NewMemory();
  }
  // A new context replaces the previous one, so a reference from an earlier call is dead as soon
  // as this is called again. The service cache is shared by all contexts of a test.
  CTaskContext& Context(TaskKind kind, int model) {
    context = std::make_unique<CTaskContext>(kind, &host, &services);
    context->phoneModel = model;
    return *context;
  }

  // Must stay declared before the two class registrations, whose initializers take its pointer; it
  // is also destroyed after them.
  tsl::com::ComPtr<EmptyHandedServices> broken = tsl::com::MakeObject<EmptyHandedServices>();
  enginetest::ScopedClass settingsClass{CLSID_QclSettingsService, static_cast<IQclSettingsService*>(broken.Get())};
  // The same object is registered for both services, so its single call counter covers settings
  // and MMS together.
  enginetest::ScopedClass mmsClass{CLSID_QclMmsService, static_cast<IQclSettingsService*>(broken.Get())};
  enginetest::FakeHost host;
  CQclServiceCache services;
  // Holds pointers to the host and the service cache, so it is declared after both and destroyed
  // before them.
  std::unique_ptr<CTaskContext> context;
};

TEST_F(BrokenServiceTest, ASuccessWithoutAnObjectIsReportedAsAMissingPointer) {
  const std::string pointer = std::to_string(kEPointer);
  CTaskContext& read = Context(TASK_READ, 30);
  Setting(PIT_ANY_KEY_ANSWER).ReadFromPhone(read);
  Setting(PIT_PB_VIEW_SETTINGS).ReadFromPhone(read);
  Setting(PIT_MMS).ReadFromPhone(read);
  CTaskContext& erase = Context(TASK_ERASE, 30);
  Setting(PIT_MMS).EraseFromPhone(erase);
  // The fake host records the setting's PIT with each error. 1500 appears twice because the read
  // and the erase of the MMS settings each fail once.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ComError " + pointer + " 705", "ComError " + pointer + " 790",
                                                  "ComError " + pointer + " 1500", "ComError " + pointer + " 1500"}));
  EXPECT_EQ(Values(PIT_ANY_KEY_ANSWER), Fields{});
}

// A legacy model counts the view's unit but has no setting to read or write.
TEST_F(BrokenServiceTest, ALegacyModelCountsTheViewAndCallsNothing) {
  CTaskContext& read = Context(TASK_READ, 38);
  Setting(PIT_PB_VIEW_SETTINGS).CountReadWork(read);
  Setting(PIT_PB_VIEW_SETTINGS).ReadFromPhone(read);
  EXPECT_EQ(read.progressTotal, 1);
  AddValue(PIT_PB_VIEW_SETTINGS, PIT_PB_VIEW_STATE).SetLong(2, ITEM_READ, S_OK, -1);
  CTaskContext& write = Context(TASK_WRITE, 38);
  Setting(PIT_PB_VIEW_SETTINGS).CountWriteWork(write);
  Setting(PIT_PB_VIEW_SETTINGS).WriteToPhone(write);
  EXPECT_EQ(write.progressTotal, 1);
  // The registered services would count any call, so this shows that the legacy model is turned
  // away before a service is used.
  EXPECT_EQ(broken->calls, 0);
  EXPECT_EQ(host.calls, std::vector<std::string>{});
}


// A phonebook that never says "no more": its enumeration comes round to location 1 after 3, its
// legacy memories answer at every location, and a deleted entry is there again at once.
class EndlessPhonebook final : public tsl::com::Object<IQclPhonebookService, IQclLegacyPhonebook> {
 public:
  // One class serves both interfaces: through the newer one it is an entry without fields, through
  // the legacy one it has a name and a number. Either way it is a successful answer, so a walk
  // finds no reason to stop in the entry itself.
  class Entry final : public tsl::com::Object<IQclPhonebookEntry, IQclLegacyPhonebookEntry> {
   public:
    HRESULT GetFieldCount(LONG* count) override { return *count = 0, S_OK; }
    HRESULT SelectField(LONG) override { return E_FAIL; }
    HRESULT GetFieldType(LONG*) override { return E_FAIL; }
    HRESULT GetFieldText(BSTR*) override { return E_FAIL; }
    HRESULT GetFieldNumber(LONG*) override { return E_FAIL; }
    HRESULT DeleteField(LONG) override { return E_FAIL; }
    HRESULT AddField(LONG, const BSTR&, LONG) override { return E_FAIL; }
    HRESULT SetStorage(LONG) override { return E_FAIL; }
    HRESULT SetMemory(LONG) override { return E_FAIL; }
    HRESULT GetName(BSTR* name) override { return *name = BSTR(u"N"), S_OK; }
    HRESULT GetNumber(BSTR* number) override { return *number = BSTR(u"1"), S_OK; }
    HRESULT GetGroup(LONG* group) override { return *group = 0, S_OK; }
    HRESULT GetAdapterError(LONG* error) override { return *error = 0, S_OK; }
  };

  // The two overloads belong to the two phonebook interfaces and give the same figures.
  HRESULT GetMemoryStatus(LONG, LONG, LONG* capacity, LONG* used, LONG* free) override { return Status(capacity, used, free); }
  HRESULT GetMemoryStatus(LONG, LONG* capacity, LONG* used, LONG* free) override { return Status(capacity, used, free); }
  HRESULT GetAdapterError(LONG* error) override { return *error = 0, S_OK; }
  HRESULT ReadEntry(LONG mode, LONG, LONG, LONG, LONG* location, const BSTR&, IQclPhonebookEntry** entry) override {
    ++reads;
    // Locations run 1, 2, 3 and then 3 % 3 + 1 = 1 again. In other modes the location is left as
    // the caller passed it.
    if (mode == QCL_PB_READ_NEXT) *location = *location % 3 + 1;
    *entry = tsl::com::MakeObject<Entry>().Detach();
    return S_OK;
  }
  // The location is ignored, so a legacy walk that waits for a failed read would never finish.
  HRESULT ReadEntry(LONG, LONG, IQclLegacyPhonebookEntry** entry) override {
    ++reads;
    *entry = tsl::com::MakeObject<Entry>().Detach();
    return S_OK;
  }
  // Reports success but removes nothing, so the next read still finds an entry and only a limit on
  // deletions can end the erase.
  HRESULT DeleteEntry(LONG, LONG, LONG) override { return ++deletions, S_OK; }
  HRESULT CreateEntry(IQclPhonebookEntry**) override { return E_NOTIMPL; }
  HRESULT WriteEntry(LONG*, IQclPhonebookEntry*) override { return E_NOTIMPL; }
  HRESULT BeginUpdate(LONG*) override { return E_NOTIMPL; }
  HRESULT EndUpdate(LONG) override { return E_NOTIMPL; }
  HRESULT ReadCallerGroup(LONG, IQclCallerGroup**) override { return E_NOTIMPL; }
  HRESULT WriteCallerGroup(IQclCallerGroup*) override { return E_NOTIMPL; }
  HRESULT GetCapabilities(LONG*, VARIANT_BOOL*, LONG*) override { return E_NOTIMPL; }

  int reads = 0;
  int deletions = 0;

 private:
  // Every memory claims to be full with four entries, which is the figure that bounds the legacy
  // walk and the erase.
  static HRESULT Status(LONG* capacity, LONG* used, LONG* free) {
    *capacity = 4;
    *used = 4;
    *free = 0;
    return S_OK;
  }
};

// Every walk over a call register ends, however the phone answers: when the enumeration comes
// back, at the legacy memory's capacity, and after as many deletions as the list can hold.
TEST_F(BrokenServiceTest, CallRegisterWalksEndOnAPhoneThatNeverSaysNoMore) {
  const auto endless = tsl::com::MakeObject<EndlessPhonebook>();
  const enginetest::ScopedClass phonebookClass(CLSID_QclPhonebookService, static_cast<IQclPhonebookService*>(endless.Get()));
  // Subtracting the first list's PIT turns 761, 762 and 763 into the indexes 0, 1 and 2. Any other
  // PIT would index outside the vector.
  const auto entriesPerList = [&] {
    std::vector<std::size_t> counts(3);
    for (const auto& [pit, fields] : CallRegisters()) ++counts[static_cast<std::size_t>(pit - PIT_LCS_ENTRY)];
    return counts;
  };
  Setting(PIT_CALL_REGISTER_LISTS).ReadFromPhone(Context(TASK_READ, 30));
  // Locations 1, 2 and 3 are each taken once; the return to 1 ends the list without adding that
  // entry again.
  EXPECT_EQ(entriesPerList(), (std::vector<std::size_t>{3, 3, 3}));
  // Starts the legacy walk from an empty memory, so its counts cannot include entries of the first
  // one.
  NewMemory();
  Setting(PIT_CALL_REGISTER_LISTS).ReadFromPhone(Context(TASK_READ, 38));
  EXPECT_EQ(entriesPerList(), (std::vector<std::size_t>{4, 4, 4}));
  Setting(PIT_CALL_REGISTER_LISTS).EraseFromPhone(Context(TASK_ERASE, 30));
  // Three lists with four deletions each, although every deletion succeeded and an entry was still
  // there afterwards.
  EXPECT_EQ(endless->deletions, 12);
  // rfind with position 0 only matches at the start of the text, so npos means the call is not an
  // adapter error. Reaching a limit must end a walk quietly.
  for (const std::string& call : host.calls) EXPECT_EQ(call.rfind("AdapterError", 0), std::string::npos) << call;
}

}  // namespace

// The settings service, the legacy settings interface, the MMS service, and the phonebook's
// call registers and voice mailbox on the simulated phone.
#include "PhonebookHelpers.h"
#include "qcl/QclMms.h"
#include "qcl/QclSettings.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

// Shared helpers for the tests below. Get and Number open the service and fetch the setting anew
// on each call, so what they return reflects the phone's state at that moment and not an object
// the test already holds.
class Settings : public SimTest {
 protected:
  std::string Attach(const Json& image) {
    const std::string path = WriteImage("settings.json", image);
    AttachImage(path);
    return path;
  }
  ComPtr<IQclSetting> Get(LONG id) {
    ComPtr<IQclSetting> setting;
    EXPECT_EQ(Service<IQclSettingsService>(CLSID_QclSettingsService)->GetSetting(id, &setting), S_OK);
    return setting;
  }
  // Dereferences what Get returns, so it takes only ids of settings the attached phone has. The
  // test below relies on the fresh read to tell a changed copy from a changed phone.
  SHORT Number(LONG id) {
    SHORT value = 0;
    EXPECT_EQ(Get(id)->GetValue(&value), S_OK);
    return value;
  }
};

TEST_F(Settings, ASettingIsACopyUntilSetSettingStoresItUnderItsOwnNumber) {
  const std::string path = Attach(DemoImage());
  auto service = Service<IQclSettingsService>(CLSID_QclSettingsService);
  EXPECT_EQ(Number(QCL_SETTING_ANY_KEY_ANSWER), -1);
  EXPECT_EQ(Number(QCL_SETTING_PHONEBOOK_VIEW), 2);
  BSTR text;
  ASSERT_EQ(Get(QCL_SETTING_WELCOME_TEXT)->GetTextValue(&text), S_OK);
  EXPECT_EQ(text.str(), u"Hello Anna");

  ComPtr<IQclSetting> view = Get(QCL_SETTING_PHONEBOOK_VIEW);
  ASSERT_EQ(view->SetValue(1), S_OK);
  EXPECT_EQ(Number(QCL_SETTING_PHONEBOOK_VIEW), 2);  // only the copy changed
  // Under another number, or of the other kind, it is refused and nothing changes.
  EXPECT_EQ(service->SetSetting(QCL_SETTING_ANY_KEY_ANSWER, view.Get()), E_INVALIDARG);
  // The copy holds 1 at this point, so a store under the wrong number would show here as 1 instead
  // of -1.
  EXPECT_EQ(Number(QCL_SETTING_ANY_KEY_ANSWER), -1);
  EXPECT_EQ(service->SetSetting(QCL_SETTING_PHONEBOOK_VIEW, view.Get()), S_OK);
  EXPECT_EQ(Number(QCL_SETTING_PHONEBOOK_VIEW), 1);

  ComPtr<IQclSetting> welcome = Get(QCL_SETTING_WELCOME_TEXT);
  SHORT number = 0;
  // A setting carries either a number or a text. Access of the other kind is a bad argument in
  // both directions, for the getter here and the setter below.
  EXPECT_EQ(welcome->GetValue(&number), E_INVALIDARG);
  EXPECT_EQ(view->SetTextValue(BSTR(u"x")), E_INVALIDARG);
  ASSERT_EQ(welcome->SetTextValue(BSTR(u"Hei")), S_OK);
  EXPECT_EQ(service->SetSetting(QCL_SETTING_WELCOME_TEXT, welcome.Get()), S_OK);

  ComPtr<IQclSetting> unknown;
  EXPECT_EQ(service->GetSetting(1, &unknown), E_INVALIDARG);
  EXPECT_FALSE(unknown);

  welcome.Reset();
  view.Reset();
  service.Reset();
  ASSERT_EQ(control_->Flush(), S_OK);
  // An ordered_json comparison also compares key order, so the keys stand here in the order the
  // image has them. The flashlight flags are listed to show that storing two settings leaves the
  // rest alone.
  EXPECT_EQ(ReadJson(path)["settings"], (Json{{"welcomeText", "Hei"},
                                              {"anyKeyAnswer", -1},
                                              {"phonebookView", 1},
                                              {"flashlight", Json::array({true, false, true})}}));
}

TEST_F(Settings, LegacyModelsAnswerOnlyThroughThePhoneServicesLegacySettings) {
  Attach(LegacyImage());
  auto legacy = Service<IQclLegacySettings>(CLSID_QclPhoneService);
  ASSERT_TRUE(legacy);
  SHORT anyKey = 0;
  EXPECT_EQ(legacy->GetAnyKeyAnswer(&anyKey), S_OK);
  EXPECT_EQ(anyKey, -1);
  BSTR text;
  EXPECT_EQ(legacy->GetWelcomeText(&text), S_OK);
  EXPECT_EQ(text.str(), u"Tervetuloa");
  ComPtr<IQclSetting> setting;
  auto service = Service<IQclSettingsService>(CLSID_QclSettingsService);
  // The id is one that current models answer, so the result is E_FAIL for the model and not the
  // E_INVALIDARG that an unknown id gets.
  EXPECT_EQ(service->GetSetting(QCL_SETTING_ANY_KEY_ANSWER, &setting), E_FAIL);
  ComPtr<IQclMmsSettings> mms;
  EXPECT_EQ(Service<IQclMmsService>(CLSID_QclMmsService)->GetSettings(&mms), E_FAIL);

  // The legacy pointer is kept across the switch: support is decided by the image attached at the
  // time of the call, not when the interface was obtained.
  ASSERT_EQ(control_->SwitchImage(BSTR(Utf8ToUtf16(WriteImage("current.json", DemoImage())))), S_OK);
  EXPECT_EQ(legacy->GetAnyKeyAnswer(&anyKey), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(legacy), QCLSIM_ERROR_NOT_SUPPORTED);
}

TEST_F(Settings, MmsSettingsAreStoredByPutSettingsAndFlagsAreVariantBools) {
  Json image = DemoImage();
  // Without this section in the image, the reads below must come from the defaults.
  image.erase("mms");
  const std::string path = Attach(image);
  auto service = Service<IQclMmsService>(CLSID_QclMmsService);
  ComPtr<IQclMmsSettings> settings;
  ASSERT_EQ(service->GetSettings(&settings), S_OK);
  // The start values differ from the expected ones, so a getter that succeeds without writing its
  // result is caught.
  LONG allow = -5, incoming = -5;
  SHORT adverts = 5;
  EXPECT_EQ(settings->GetAllowMms(&allow), S_OK);
  EXPECT_EQ(settings->GetIncomingMms(&incoming), S_OK);
  EXPECT_EQ(settings->GetAllowAdverts(&adverts), S_OK);
  EXPECT_EQ((std::tuple{allow, incoming, adverts}), (std::tuple{0, 1, VARIANT_FALSE}));  // the factory values

  // VARIANT_TRUE is -1, so a plain 1 is not a valid flag.
  EXPECT_EQ(settings->SetAllowAdverts(1), E_INVALIDARG);
  ASSERT_EQ(settings->SetAllowMms(3), S_OK);
  ASSERT_EQ(settings->SetSaveSentMessages(VARIANT_TRUE), S_OK);
  ASSERT_EQ(service->PutSettings(settings.Get()), S_OK);
  settings.Reset();
  service.Reset();
  ASSERT_EQ(control_->Flush(), S_OK);
  // The whole section is written, including the two values never set here: incomingMms stays 1 and
  // allowAdverts false. The flags are saved as JSON booleans, the other two as numbers.
  EXPECT_EQ(ReadJson(path)["mms"], (Json{{"allowMms", 3}, {"incomingMms", 1}, {"allowAdverts", false},
                                         {"saveSentMessages", true}}));
}

// A failed read gives empty fields, so a caller that expects one checks AdapterErrorOf next to
// learn why. The location is passed by address, so callers set it again before a read.
Fields EntryAt(const ComPtr<IQclPhonebookService>& book, LONG storage, LONG mode, LONG& location) {
  ComPtr<IQclPhonebookEntry> entry;
  if (FAILED(book->ReadEntry(mode, 0, QCL_PB_PHONE_MEMORY, storage, &location, BSTR(u""), &entry))) return {};
  return ReadFields(entry);
}

// A call register is a list, newest first: new entries go to the front, a deletion closes the
// gap, and the enumeration ends after the last entry instead of coming round again.
TEST_F(Settings, CallRegistersKeepTheirEntriesNewestFirst) {
  Attach(DemoImage());
  auto book = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
  const MemorySelector missed{QCL_PB_PHONE_MEMORY, QCL_PB_MISSED_STORAGE};
  Listing listing = ReadMemory(book, missed);
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[1], (std::pair<LONG, Fields>{2, {{7, "+358501112223"}}}));
  EXPECT_EQ(listing.endError, QCL_ERROR_END_OF_ENTRIES);

  LONG location = 0;
  ASSERT_EQ(WriteContact(book, missed, {{7, "+111"}}, &location), S_OK);
  EXPECT_EQ(location, 1);
  LONG at = 1;
  EXPECT_EQ(EntryAt(book, QCL_PB_MISSED_STORAGE, QCL_PB_READ_FIRST, at), (Fields{{7, "+111"}}));
  // The new entry makes three, with +358501112223 moved from 2 to 3, so the next read after 3 is
  // past the end.
  at = 3;
  EXPECT_EQ(EntryAt(book, QCL_PB_MISSED_STORAGE, QCL_PB_READ_NEXT, at), Fields{});
  EXPECT_EQ(AdapterErrorOf(book), QCL_ERROR_END_OF_ENTRIES);

  ASSERT_EQ(book->DeleteEntry(QCL_PB_PHONE_MEMORY, QCL_PB_MISSED_STORAGE, 1), S_OK);
  // Location 1 again, on purpose: the first deletion removes +111 and moves the others up, so this
  // one removes the entry that was newest at the start. +358501112223 goes from 3 to 2 to 1.
  ASSERT_EQ(book->DeleteEntry(QCL_PB_PHONE_MEMORY, QCL_PB_MISSED_STORAGE, 1), S_OK);
  at = 1;
  EXPECT_EQ(EntryAt(book, QCL_PB_MISSED_STORAGE, QCL_PB_READ_FIRST, at), (Fields{{7, "+358501112223"}}));
  EXPECT_EQ(book->DeleteEntry(QCL_PB_PHONE_MEMORY, QCL_PB_MISSED_STORAGE, 2), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(book), QCL_ERROR_EMPTY_LOCATION);

  // A full register refuses a new entry.
  Json image = DemoImage();
  // The test depends on the demo image's dialled list leaving no room at this capacity.
  image["phonebook"]["callRegisters"]["dialled"]["capacity"] = 3;
  ASSERT_EQ(control_->SwitchImage(BSTR(Utf8ToUtf16(WriteImage("full.json", image)))), S_OK);
  EXPECT_EQ(WriteContact(book, {QCL_PB_PHONE_MEMORY, QCL_PB_DIALLED_STORAGE}, {{7, "+1"}}, &location), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(book), QCL_ERROR_MEMORY_FULL);
}

TEST_F(Settings, TheLegacyInterfaceReadsCallRegistersFromZeroAndTheVoiceMailboxAtOne) {
  Attach(LegacyImage());
  auto legacy = Service<IQclLegacyPhonebook>(CLSID_QclPhonebookService);
  // Turns either outcome into one string, the number or "error" with the adapter error, so each
  // check below is a single comparison.
  const auto number = [&](LONG memory, LONG location) -> std::string {
    ComPtr<IQclLegacyPhonebookEntry> entry;
    if (FAILED(legacy->ReadEntry(memory, location, &entry))) return "error " + std::to_string(AdapterErrorOf(legacy));
    BSTR text;
    EXPECT_EQ(entry->GetNumber(&text), S_OK);
    return Utf16ToUtf8(text.str());
  };
  EXPECT_EQ(number(QCL_PB_LEGACY_DIALLED, 0), "+35840700002");
  EXPECT_EQ(number(QCL_PB_LEGACY_DIALLED, 1), "+3589700003");
  // Two entries at 0 and 1 make 2 the first location past the end. Its error differs from the one
  // for a location below 0, checked further down.
  EXPECT_EQ(number(QCL_PB_LEGACY_DIALLED, 2), "error 6156");
  EXPECT_EQ(number(QCL_PB_LEGACY_RECEIVED, 2), "+35850700777");
  EXPECT_EQ(number(QCL_PB_LEGACY_MISSED, -1), "error 7702");
  EXPECT_EQ(number(QCL_PB_LEGACY_VOICE_MAILBOX, 1), "+35840700100");
  LONG capacity = 0, used = 0, free = 0;
  ASSERT_EQ(legacy->GetMemoryStatus(QCL_PB_LEGACY_RECEIVED, &capacity, &used, &free), S_OK);
  // Three used entries agree with location 2 being readable above, and 10 - 3 leaves 7 free.
  EXPECT_EQ((std::tuple{capacity, used, free}), (std::tuple{10, 3, 7}));
}

}  // namespace
}  // namespace qclsim_test

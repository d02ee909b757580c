// The message area on the simulated phone, driven by the engine's read, write and erase tasks:
// folders and memories, templates above the presets, own folders, the legacy read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SimPhone.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/messages/Message.h"
#include "items/messages/MsgFolder.h"
#include "platform/safearray.h"
#include "qcl/QclMessages.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using Lines = std::vector<std::string>;

std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A GSM submit message of the phone image with its text (and title).
std::string At(int location, const std::string& text, const std::string& title = "") {
  return R"({"location": )" + std::to_string(location) + R"(, "message": {"type": 2, "values": {"7": ")" + text +
         R"("}})" + (title.empty() ? "" : R"(, "title": ")" + title + "\"") + "}";
}

std::string Image(const std::string& productCode, int networkType, const std::string& folders,
                  const std::string& legacy = "") {
  return R"({"version": 1, "identity": {"productCode": ")" + productCode +
         R"(", "imei": "356938035643809", "phoneId": "T-1"}, "connection": {"networkType": )" +
         std::to_string(networkType) + R"(, "mediaType": 5}, "messages": {"folders": [)" + folders + "]" +
         (legacy.empty() ? "" : R"(, "legacy": )" + legacy) + "}}";
}

std::string TextOf(const CPhoneItem* item) {
  if (item == nullptr) return "-";
  const auto& value = static_cast<const CPropertyPhoneItem&>(*item);
  const VARIANT stored = value.GetVariant();
  VARIANT text;
  if (FAILED(VariantChangeType(&text, &stored, 0, VT_BSTR))) return "?";
  return Utf16ToUtf8(text.bstrVal.str());
}

class MessagesTest : public enginetest::SimPhoneTest {
 protected:
  // Each image on a phone of its own: the one attached before goes first.
  void AttachImage(const std::string& json) {
    if (attached_) Remove();
    Attach(WriteImage(json));
    attached_ = true;
    events.Take();
  }
  void SelectMessages() {
    engine->Select(0, false);
    engine->Select(TSL_ENG_ITEM_MESSAGES, true);
  }
  HRESULT Read() { return OnWorker([&] { engine->ReadPhone(); }); }
  HRESULT Write() { return OnWorker([&] { engine->WritePhone(); }); }
  HRESULT Erase() { return OnWorker([&] { engine->ErasePhone(); }); }

  CObjectPhoneItem& Area() const {
    return *static_cast<CObjectPhoneItem*>(engine->GetMemory()->FindChild(PIT_MESSAGES));
  }
  // Every message in memory as "list folder memory text [title]", and every own folder as
  // "folder number name", in child order.
  Lines InMemory() const {
    Lines lines;
    const CObjectPhoneItem& area = Area();
    for (std::size_t i = 1; i < area.GetChildCount(); ++i) {
      const CPhoneItem* child = area.GetChild(i);
      if (child->GetPit() == PIT_FOLDER_OWNFOLDER) {
        const auto& folder = static_cast<const CMsgFolder&>(*child);
        lines.push_back("folder " + std::to_string(folder.GetFolderId()) + " " + Utf16ToUtf8(folder.GetFolderName().str()));
        continue;
      }
      const auto& message = static_cast<const CMessage&>(*child);
      std::string line = std::to_string(message.GetPit()) + " " + std::to_string(message.GetFolderId()) + " " +
                         std::to_string(message.GetMemory()) + " " + TextOf(message.FindChild(PIT_MESSAGE_MESSAGE));
      if (const std::string title = Utf16ToUtf8(message.GetTitle().str()); !title.empty()) line += " [" + title + "]";
      lines.push_back(line);
    }
    return lines;
  }
  // What the phone holds in a folder and memory: "location text [title]" in its own listing order.
  Lines OnPhone(LONG folder, LONG memory = QCL_MSG_MEMORY_PHONE) {
    const auto service = cache.Get<IQclMessageService>();
    const auto store = service.As<IQclMessageStore>();
    VARIANT list;
    EXPECT_EQ(store->ListLocations(0, memory, QCL_MSG_LIST_ALL, folder, &list), S_OK);
    Lines lines;
    for (LONG i = 0; list.parray && i < static_cast<LONG>(list.parray->Count()); ++i) {
      LONG entry = 0;
      SafeArrayGetElement(list.parray.get(), &i, &entry);
      const LONG location = entry & 0xFFFF;
      tsl::com::ComPtr<IUnknown> object;
      EXPECT_EQ(service->GetMessage(memory, folder, static_cast<SHORT>(location), &object), S_OK);
      CPhone phone;
      auto& message = static_cast<CMessage&>(
          *static_cast<CObjectPhoneItem*>(phone.FindChild(PIT_MESSAGES))->AddChild(PIT_MESSAGE_INBOX));
      CTaskContext ctx(TASK_READ, nullptr, &cache);
      ctx.networkType = 1;
      message.ReadFromQclMessage(ctx, object.Get());
      LONG flag = 1, a = 0, b = 0;
      BSTR title;
      store->GetTitle(memory, folder, location, &flag, &a, &b, &title);
      lines.push_back(std::to_string(location) + " " + TextOf(message.FindChild(PIT_MESSAGE_MESSAGE)) +
                      (flag == 0 ? " [" + Utf16ToUtf8(title.str()) + "]" : ""));
    }
    return lines;
  }
  // The phone's folders as "number name".
  Lines Folders() {
    VARIANT numbers, names;
    EXPECT_EQ(cache.Get<IQclMessageService>().As<IQclMsgFolderList>()->GetFolders(&numbers, &names), S_OK);
    Lines lines;
    for (LONG i = 0; i < static_cast<LONG>(numbers.parray->Count()); ++i) {
      LONG number = 0;
      BSTR name;
      SafeArrayGetElement(numbers.parray.get(), &i, &number);
      SafeArrayGetElement(names.parray.get(), &i, &name);
      lines.push_back(std::to_string(number) + " " + Utf16ToUtf8(name.str()));
    }
    return lines;
  }
  bool attached_ = false;

  Lines Taken(const std::string& kind) {
    Lines lines;
    for (const std::string& line : events.Take())
      if (line.rfind(kind, 0) == 0) lines.push_back(line);
    return lines;
  }
};

// ---- reading ----

TEST_F(MessagesTest, ReadingTheDemoPhoneKeepsEveryFolderOwnFoldersAndTheSim) {
  AttachImage(ReadFile("demo.json"));
  SelectMessages();
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), Lines{});
  EXPECT_EQ(Taken("ComError"), Lines{});
  EXPECT_EQ(InMemory(), (Lines{
      // Folder 1 is kept once, as inbox messages of folder 1; then the own folders, then the
      // listed folders with the SIM memory first. The preset templates stay on the phone.
      "1020 1 2 Your parcel is ready for pickup.",
      "folder 6 Family",
      "folder 7 Work trips",
      "1020 2 1 Welcome to your new network.",
      "1020 2 2 Lunch at noon?",
      "1020 2 2 Happy holidays from all of us! [Holidays]",
      "1021 3 2 Yes, noon is fine.",
      "1022 4 1 Saved on the SIM card.",
      "1022 4 2 The door code is 4711. [Door code]",
      "1023 5 2 Meeting moved to 3 pm. [Meeting]",
      "1023 5 2 Please send the report.",
      "1025 6 2 Dinner on Sunday?",
      "1025 7 2 Flight confirmed for Monday.",
      "1025 7 2 Hotel booked.",
  }));
}

// The presets are skipped by location: 20 on GSM phones, 15 on others, whose listing runs from
// the highest location down and is turned round first; a phone with fewer presets keeps its
// user templates.
TEST_F(MessagesTest, TemplatesAreReadAboveThePresetsByLocation) {
  struct Case {
    const char* productCode;
    int networkType;
    std::vector<int> locations;
    Lines read;
  };
  std::vector<int> all(22);
  for (int i = 0; i < 22; ++i) all[static_cast<std::size_t>(i)] = i + 1;
  const Case cases[] = {
      {"RM-2040", 1, all, {"t21", "t22"}},
      {"RM-2044", 2, all, {"t16", "t17", "t18", "t19", "t20", "t21", "t22"}},
      {"RM-2040", 1, {1, 2, 3, 21, 22}, {"t21", "t22"}},
      {"RM-2044", 2, {1, 2, 16}, {"t16"}},
  };
  for (const Case& c : cases) {
    std::string templates;
    for (int location : c.locations) {
      templates += (templates.empty() ? "" : ", ") + At(location, "t" + std::to_string(location));
    }
    AttachImage(Image(c.productCode, c.networkType, R"({"number": 5, "name": "Templates", "phone": [)" + templates + "]}"));
    SelectMessages();
    ASSERT_EQ(Read(), S_OK);
    Lines read;
    for (const std::string& line : InMemory()) read.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(read, c.read) << c.productCode << " with " << c.locations.size() << " templates";
    // The erase leaves the presets alone.
    ASSERT_EQ(Erase(), S_OK);
    EXPECT_EQ(Taken("AdapterError"), Lines{});
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(InMemory(), Lines{});
    EXPECT_EQ(OnPhone(5).size(), c.locations.size() - c.read.size());
  }
}

TEST_F(MessagesTest, FailuresWhileReadingAreReportedAndEndOnlyThatWalk) {
  const std::string folders = R"({"number": 2, "name": "Inbox", "phone": [)" + At(1, "a") + ", " + At(2, "b") +
                              R"(]}, {"number": 3, "name": "Outbox", "phone": [)" + At(3, "c") + "]}";
  struct Case {
    const char* operation;
    LONG times;
    Lines errors;
    Lines texts;
  };
  const std::string kFailed = "ComError(-2147467259,500)";
  const Case cases[] = {
      // The count asks for the folders too; each failure is heard once.
      {"MsgFolderList.GetFolders", QCLSIM_ALWAYS, {kFailed, kFailed}, {}},
      {"MessageStore.ListLocations", 1, {kFailed}, {"a", "b", "c"}},  // folder 1's SIM memory
      {"MessageService.GetMessage", 1, {kFailed}, {"c"}},              // the inbox walk ends
      {"MessageStore.GetTitle", 1, {kFailed}, {"a", "b", "c"}},
  };
  AttachImage(Image("RM-2040", 1, folders));
  SelectMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    SetFault(c.operation, E_FAIL, 6201, c.times);
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(Taken("ComError"), c.errors);
    Lines texts;
    for (const std::string& line : InMemory()) texts.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(texts, c.texts);
    control->ClearFaults();
  }
}

// ---- writing ----

// Read, write back (the write erases first), read again: the same messages in the same folders
// and memories, titles included, on phones of each network.
TEST_F(MessagesTest, MessagesRoundTripInEveryFolderOnEveryNetwork) {
  for (const char* image : {"demo.json", "tdma.json", "dual.json"}) {
    SCOPED_TRACE(image);
    AttachImage(ReadFile(image));
    SelectMessages();
    ASSERT_EQ(Read(), S_OK);
    const Lines before = InMemory();
    ASSERT_GE(before.size(), 5u);
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("ComError"), Lines{});
    EXPECT_EQ(Taken("AdapterError"), Lines{});
    for (std::size_t i = 1; i < Area().GetChildCount(); ++i) EXPECT_EQ(Area().GetChild(i)->GetStatus(), ITEM_WRITTEN) << i;
    ASSERT_EQ(Read(), S_OK);
    EXPECT_EQ(InMemory(), before);
  }
}

// 3 inbox messages and 2 templates go to 1, 2, 3 and 21, 22; on a phone that is not GSM the
// templates go above its 15 presets. Each folder counts its own locations: the archive's two
// messages go to 1 and 2 whatever the inbox holds.
TEST_F(MessagesTest, LocationsAreNumberedPerFolderAndTemplatesAbovePresets) {
  const std::string folders = R"({"number": 2, "name": "Inbox", "phone": [)" + At(7, "i1") + ", " + At(8, "i2") + ", " +
                              At(9, "i3") + R"(]}, {"number": 4, "name": "Archive", "phone": [)" + At(3, "a1") + ", " +
                              At(4, "a2") + R"(]}, {"number": 5, "name": "Templates", "phone": [)" + At(1, "preset") +
                              ", " + At(30, "t1", "first") + ", " + At(31, "t2") + "]}";
  for (const auto& [code, network, templates] :
       {std::tuple{"RM-2040", 1, Lines{"1 preset", "21 t1 [first]", "22 t2"}},
        std::tuple{"RM-2044", 2, Lines{"17 t2", "16 t1 [first]", "1 preset"}}}) {
    AttachImage(Image(code, network, folders));
    SelectMessages();
    ASSERT_EQ(Read(), S_OK);
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("ComError"), Lines{});
    const Lines inbox = OnPhone(2);
    EXPECT_EQ(inbox, network == 1 ? (Lines{"1 i1", "2 i2", "3 i3"}) : (Lines{"3 i3", "2 i2", "1 i1"}));
    EXPECT_EQ(OnPhone(4), network == 1 ? (Lines{"1 a1", "2 a2"}) : (Lines{"2 a2", "1 a1"})) << code;
    EXPECT_EQ(OnPhone(5), templates) << code;
  }
}

// Own folders get the phone's numbers when created, and their messages follow them by name; the
// names are cut to 14 characters on the models that need it, never between the halves of a pair.
TEST_F(MessagesTest, OwnFoldersAreCreatedRenumberedAndTheirNamesCutWhereNeeded) {
  const std::string pair = "ABCDEFGHIJKLM\xF0\x9F\x98\x80XYZ";  // the pair is the 14th and 15th units
  const std::string folders = R"({"number": 9, "name": "Seventeen chars!!", "phone": [)" + At(1, "in nine") +
                              R"(]}, {"number": 12, "name": "Fourteen chars", "phone": [)" + At(2, "in twelve") +
                              R"(]}, {"number": 13, "name": ")" + pair + R"(", "phone": []})";
  for (const auto& [code, longName, pairName] :
       {std::tuple{"RH-34", "Seventeen char", std::string("ABCDEFGHIJKLM")},
        std::tuple{"RH-32", "Seventeen chars!!", pair}}) {
    SCOPED_TRACE(code);
    AttachImage(Image(code, 1, folders));
    SelectMessages();
    ASSERT_EQ(Read(), S_OK);
    ASSERT_EQ(Write(), S_OK);
    EXPECT_EQ(Taken("ComError"), Lines{});
    EXPECT_EQ(Folders(), (Lines{"1 Unread", "2 Inbox", "3 Outbox", "4 Archive", "5 Templates",
                                std::string("6 ") + longName, "7 Fourteen chars", "8 " + pairName}));
    EXPECT_EQ(OnPhone(6), Lines{"1 in nine"});
    EXPECT_EQ(OnPhone(7), Lines{"1 in twelve"});
  }
}

TEST_F(MessagesTest, AFailedStoreSetsNoTitleAndAMessageThePhoneCannotTakeIsReportedNotStored) {
  // The erase fails on the inbox, so the old message still sits at location 1.
  AttachImage(Image("RM-2040", 1, R"({"number": 2, "name": "Inbox", "phone": [)" + At(1, "old", "kept") + "]}"));
  SelectMessages();
  ASSERT_EQ(Read(), S_OK);
  CMessage& written = *static_cast<CMessage*>(Area().GetChild(1));
  static_cast<CPropertyPhoneItem*>(written.FindChild(PIT_MESSAGE_TITLE))->SetString(BSTR(u"renamed"), ITEM_READ, S_OK, -1);
  SetFault("MessageStore.DeleteMessage", E_FAIL, 6202, 1);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), (Lines{"ComError(-2147467259,500)", "ComError(-2147467259,510)"}));
  EXPECT_EQ(OnPhone(2), Lines{"1 old [kept]"});
  EXPECT_NE(written.GetStatus(), ITEM_WRITTEN);

  // A GSM command message has no type on a TDMA phone: reported for it, the others stored.
  AttachImage(Image("RM-2044", 2, ""));
  SelectMessages();
  engine->ReplaceMemory();
  engine->Catalogue().SetInMemorySubtree(0, false);
  auto& area = Area();
  for (const auto& [type, text] : {std::pair{3, "command"}, std::pair{33, "kept"}}) {
    auto& message = static_cast<CMessage&>(*area.AddChild(PIT_MESSAGE_OUTBOX));
    message.SetFolderId(3);
    message.SetMemory(2);
    message.SetMessageType(type);
    static_cast<CPropertyPhoneItem&>(*message.AddChild(PIT_MESSAGE_MESSAGE)).SetString(BSTR(Utf8ToUtf16(text)), ITEM_READ, S_OK, -1);
  }
  engine->MarkInMemory(PIT_MESSAGE_OUTBOX);
  ASSERT_EQ(Write(), S_OK);
  Lines failures;
  for (const std::string& line : events.Take())
    if (line.rfind("ComError", 0) == 0 || line.rfind("AdapterError", 0) == 0) failures.push_back(line);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(OnPhone(3), Lines{"1 kept"});
}

// A folder that holds more messages than the phone has locations (16 bits) fills them all and is
// reported once; the other folders are written in full.
TEST_F(MessagesTest, AFolderBeyondItsLocationsIsFilledAndReportedOnce) {
  AttachImage(Image("RM-2040", 1, ""));
  SelectMessages();
  engine->ReplaceMemory();
  engine->Catalogue().SetInMemorySubtree(0, false);
  auto& area = Area();
  const auto add = [&](int pit, int folder) {
    auto& message = static_cast<CMessage&>(*area.AddChild(pit));
    message.SetFolderId(folder);
    message.SetMemory(QCL_MSG_MEMORY_PHONE);
    message.SetMessageType(QCL_MSG_GSM_SUBMIT);
  };
  for (int i = 0; i < 0xFFFF + 2; ++i) add(PIT_MESSAGE_ARCHIVE, 4);
  add(PIT_MESSAGE_INBOX, 2);
  auto& inbox = static_cast<CMessage&>(*area.GetChild(area.GetChildCount() - 1));
  static_cast<CPropertyPhoneItem&>(*inbox.AddChild(PIT_MESSAGE_MESSAGE)).SetString(BSTR(u"in"), ITEM_READ, S_OK, -1);
  engine->MarkInMemory(PIT_MESSAGE_ARCHIVE);
  engine->MarkInMemory(PIT_MESSAGE_INBOX);
  ASSERT_EQ(Write(), S_OK);
  EXPECT_EQ(Taken("ComError"), Lines{"ComError(" + std::to_string(DISP_E_OVERFLOW) + ",540)"});
  const auto store = cache.Get<IQclMessageService>().As<IQclMessageStore>();
  VARIANT list;
  ASSERT_EQ(store->ListLocations(0, QCL_MSG_MEMORY_PHONE, QCL_MSG_LIST_ALL, 4, &list), S_OK);
  EXPECT_EQ(list.parray->Count(), 0xFFFFu);
  EXPECT_EQ(OnPhone(2), Lines{"1 in"});
}

// ---- legacy ----

TEST_F(MessagesTest, ALegacyPhoneIsReadFromBothMemoriesAndItsEmptyIndicesAreNoError) {
  const std::string legacy = R"({"sim": [{"storageStatus": 3, "text": "sim in", "kind": 0}, null],
      "phone": [{"storageStatus": 1, "text": "sent", "kind": 1}, {"storageStatus": 9, "text": "other", "kind": 0}]})";
  AttachImage(Image("NHX-8", 1, "", legacy));
  SelectMessages();
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), Lines{});
  EXPECT_EQ(InMemory(), (Lines{"1020 2 1 sim in", "1021 3 2 sent", "1025 0 2 other"}));

  SetFault("LegacyMessageService.GetMessage", E_FAIL, 6203, 1);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), Lines{"AdapterError(6203,500)"});
  EXPECT_EQ(InMemory().size(), 2u);
  control->ClearFaults();
  SetFault("LegacyMessageService.GetSimMemoryCount", E_FAIL, 6204, 1);
  ASSERT_EQ(Read(), S_OK);
  EXPECT_EQ(Taken("AdapterError"), Lines{"AdapterError(6204,500)"});
  EXPECT_EQ(InMemory(), Lines{});
  // Nothing is written to or erased from a legacy phone.
  const LONG calls = CallCount("LegacyMessageService.GetMessage");
  ASSERT_EQ(Write(), S_OK);
  ASSERT_EQ(Erase(), S_OK);
  EXPECT_EQ(CallCount("LegacyMessageService.GetMessage"), calls);
  EXPECT_EQ(Taken("ComError"), Lines{});
}

}  // namespace

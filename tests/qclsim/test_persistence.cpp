// What a phone image keeps: a change survives into a new process; the first change of a piece
// of work (and a clock set) is saved at once, the others when the work is over, not on every
// call; an interrupted save never leaves a torn image.
#include <algorithm>
#include <csignal>
#include <future>
#include <optional>
#include <random>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "Children.h"
#include "PhonebookHelpers.h"
#include "SimFixture.h"

namespace qclsim_test {
namespace {

TEST_F(SimTest, ClockSetIsSavedAtOnceAndSeenByTheNextProcess) {
  const std::string path = WriteImage("persist.json", DemoImage());
  AttachImage(path);
  const DATE set = MakeDate(2001, 2, 3, 4, 5, 6);

  // A worker sets the clock twice through services of its own, which it still holds: each set
  // is in the file when the call returns, not only when the work is over.
  std::promise<void> changed, checked;
  std::thread worker([&] {
    auto manager = Create<IQclTerminalManager>(CLSID_QclTerminalManager);
    EXPECT_EQ(manager->SetDateTime(MakeDate(2010, 1, 1, 0, 0, 0)), S_OK);
    EXPECT_EQ(manager->SetDateTime(set), S_OK);
    changed.set_value();
    checked.get_future().wait();
  });
  changed.get_future().wait();
  EXPECT_EQ(ReadJson(path)["clock"].get<std::string>().substr(0, 13), "2001-02-03T04");
  checked.set_value();
  worker.join();

  ASSERT_EQ(control_->Remove(), S_OK);  // one process at a time has the phone
  std::string output;
  StartChild(kChildReadClock, path, &output);
  EXPECT_NEAR(std::strtod(output.c_str(), nullptr), set, 60.0 / 86400) << output;
  // The rest of the image is written back as it was.
  nlohmann::ordered_json saved = ReadJson(path), original = DemoImage();
  saved.erase("clock");
  original.erase("clock");
  EXPECT_EQ(saved, original);
}

TEST_F(SimTest, FirstChangeIsSavedAtOnceTheRestWhenTheWorkIsOverAndSeenByTheNextProcess) {
  const std::string path = WriteImage("phonebook-persist.json", DemoImage());
  AttachImage(path);
  std::promise<void> changed, checked;
  std::thread worker([&] {
    auto book = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
    LONG location = 0;
    EXPECT_EQ(WriteContact(book, kSimMemory, {{1, "Grandma"}, {7, "+358401000003"}}, &location), S_OK);
    EXPECT_EQ(location, 4);
    EXPECT_EQ(book->DeleteEntry(2, 5, 1), S_OK);
    ComPtr<IQclCallerGroup> group;
    EXPECT_EQ(book->ReadCallerGroup(2, &group), S_OK);
    EXPECT_EQ(group->SetName(BSTR(u"Crew")), S_OK);
    EXPECT_EQ(book->WriteCallerGroup(group.Get()), S_OK);
    changed.set_value();
    checked.get_future().wait();
  });
  changed.get_future().wait();
  // The contact written first is in the file; the deletion and the group's name wait.
  nlohmann::ordered_json early = DemoImage()["phonebook"];
  nlohmann::ordered_json& sim = early["sim"]["contacts"];
  const nlohmann::ordered_json grandma = {{"location", 4}, {"fields", {{1, "Grandma"}, {7, "+358401000003"}}}};
  sim.insert(sim.begin() + 3, grandma);
  EXPECT_EQ(ReadJson(path)["phonebook"], early);
  checked.set_value();
  worker.join();

  ASSERT_EQ(control_->Remove(), S_OK);
  std::string output;
  StartChild(kChildReadPhonebook, path, &output);
  EXPECT_NE(output.find("sim 4 Grandma\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("phone 1 "), std::string::npos) << output;
  EXPECT_NE(output.find("phone 2 Bertil Carlsson\n"), std::string::npos) << output;
  EXPECT_NE(output.find("group 1 Family\ngroup 2 Crew\ngroup 3 Friends\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("(child failed)"), std::string::npos);
  // What was not touched is written back as it was read.
  nlohmann::ordered_json saved = ReadJson(path), original = DemoImage();
  original["phonebook"]["phone"]["contacts"].erase(0);
  saved["phonebook"]["sim"]["contacts"].erase(3);
  original["phonebook"]["callerGroups"][1]["name"] = "Crew";
  saved.erase("clock");
  original.erase("clock");
  EXPECT_EQ(saved, original);
}

// The phonebook is written as text of its own: every character a JSON string must escape comes
// back as it was, in the contacts the image held and in one written through the service.
TEST_F(SimTest, PhonebookTextsNeedingEscapesAreSavedAsTheyWere) {
  const std::string tricky = "Quote \" back \\ slash\ttab\r\nbell\x01\x1f del\x7f \xc3\x85sa \xe2\x82\xac \xf0\x9f\x98\x80";
  nlohmann::ordered_json image = DemoImage();
  image["phonebook"]["phone"]["contacts"][0] = ContactJson(1, {{1, tricky}, {3, "/\\/"}, {7, "+358"}});
  const std::string path = WriteImage("escapes.json", image);
  AttachImage(path);
  auto book = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
  LONG location = 0;
  ASSERT_EQ(WriteContact(book, kSimMemory, {{1, "\"\\\b\f"}, {7, "+1"}}, &location), S_OK);
  book.Reset();
  ASSERT_EQ(control_->Remove(), S_OK);

  nlohmann::ordered_json saved = ReadJson(path);
  auto& sim = saved["phonebook"]["sim"]["contacts"];
  const auto written = std::find_if(sim.begin(), sim.end(), [&](const auto& c) { return c["location"] == location; });
  ASSERT_NE(written, sim.end());
  EXPECT_EQ(*written, ContactJson(location, {{1, "\"\\\b\f"}, {7, "+1"}}));
  sim.erase(written);
  saved.erase("clock");
  image.erase("clock");
  EXPECT_EQ(saved, image);
}

// Each process saves its own copy of the phone: two at once would lose one's changes.
TEST_F(SimTest, OneProcessAtATimeHasAPhone) {
  const std::string path = WriteImage("one-client.json", DemoImage());
  AttachImage(path);
  ::setenv(kQclSimLockWaitVariable, "300", 1);
  std::string output;
  StartChild(kChildAttach, path, &output);
  EXPECT_EQ(output, "0x80070020 the phone is in use by another program\n");

  // The other process waits a while for the phone to come free.
  ::setenv(kQclSimLockWaitVariable, "20000", 1);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    control_->Remove();
  });
  output.clear();
  StartChild(kChildAttach, path, &output);
  release.join();
  ::unsetenv(kQclSimLockWaitVariable);
  EXPECT_EQ(output, "0x00000000 \n");

  // Back in this process, the same phone attaches again once the other has gone.
  EXPECT_EQ(control_->Attach(), S_OK);
}

// A process that works on two phones holds the second one's lock while the first is attached,
// and keeps both through its own switches from one to the other.
TEST_F(SimTest, AHeldImageStaysWithThisProcessAcrossSwitches) {
  const std::string first = WriteImage("first.json", DemoImage());
  const std::string second = WriteImage("second.json", LegacyImage());
  const auto otherProcessAttaches = [](const std::string& image) {
    std::string output;
    StartChild(kChildAttach, image, &output);
    return output;
  };
  const std::string inUse = "0x80070020 the phone is in use by another program\n";
  ::setenv(kQclSimLockWaitVariable, "200", 1);
  AttachImage(first);
  ASSERT_EQ(control_->HoldImageLock(BSTR(Utf8ToUtf16(second))), S_OK);
  ASSERT_EQ(control_->HoldImageLock(BSTR(Utf8ToUtf16(first))), S_OK);
  EXPECT_EQ(otherProcessAttaches(second), inUse);

  // No wait for itself: the switch takes the held lock over, and the phone it left stays held.
  EXPECT_EQ(control_->SwitchImage(BSTR(Utf8ToUtf16(second))), S_OK) << ErrorDescription();
  EXPECT_EQ(otherProcessAttaches(first), inUse);
  EXPECT_EQ(control_->SwitchImage(BSTR(Utf8ToUtf16(first))), S_OK) << ErrorDescription();
  EXPECT_EQ(otherProcessAttaches(second), inUse);

  // Released, the image that is not attached is free at once; the attached one at its removal.
  EXPECT_EQ(control_->ReleaseImageLock(BSTR(Utf8ToUtf16(second))), S_OK);
  EXPECT_EQ(control_->ReleaseImageLock(BSTR(Utf8ToUtf16(first))), S_OK);
  EXPECT_EQ(otherProcessAttaches(second), "0x00000000 \n");
  EXPECT_EQ(otherProcessAttaches(first), inUse);
  control_->Remove();
  EXPECT_EQ(otherProcessAttaches(first), "0x00000000 \n");

  // Attached by another program, an image cannot be held here.
  const std::string third = WriteImage("third.json", DemoImage());
  const pid_t holder = StartChild(kChildSaveLoop, third, nullptr);
  ASSERT_GT(holder, 0);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadJson(third)["clock"].get<std::string>().rfind("2001", 0) != 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(control_->HoldImageLock(BSTR(Utf8ToUtf16(third))), HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(ErrorDescription(), "the phone is in use by another program");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ::unsetenv(kQclSimLockWaitVariable);
}

TEST_F(SimTest, SavesNeverShowATornImageToReadersOrAfterAKill) {
  // Faults in the image make it large, so that saves take a while and reads and kills land
  // inside them.
  nlohmann::ordered_json image = DemoImage();
  image["faults"] = nlohmann::ordered_json::array();
  for (int i = 0; i < 20000; ++i) {
    image["faults"].push_back({{"operation", "Padding.Operation" + std::to_string(i)}, {"delayMs", 1}});
  }
  const std::string path = WriteImage("torn.json", image);
  auto intact = [&](const nlohmann::ordered_json& saved) {
    return saved["faults"].size() == 20000u && saved["identity"] == image["identity"];
  };
  std::mt19937 random(42);
  int reads = 0, torn = 0;
  for (int round = 0; round < 4; ++round) {
    const pid_t child = StartChild(kChildSaveLoop, path, nullptr);
    ASSERT_GT(child, 0);
    // Read while the child saves: from its first save on, for a random while, then kill it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::optional<std::chrono::steady_clock::time_point> killAt;
    while (killAt ? std::chrono::steady_clock::now() < *killAt : std::chrono::steady_clock::now() < giveUp) {
      ++reads;
      try {
        const nlohmann::ordered_json saved = ReadJson(path);
        if (!intact(saved)) ++torn;
        if (!killAt && saved["clock"].get<std::string>().rfind("2001", 0) == 0) {
          killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(100 + random() % 200);
        }
      } catch (const nlohmann::ordered_json::exception&) {
        ++torn;
      }
    }
    EXPECT_TRUE(killAt) << "the child never saved";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    nlohmann::ordered_json saved;
    ASSERT_NO_THROW(saved = ReadJson(path)) << "round " << round;
    EXPECT_TRUE(intact(saved)) << "round " << round;
    AttachImage(path);
    control_->Remove();
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

}  // namespace
}  // namespace qclsim_test

namespace qclsim_test {
namespace {

// A phone whose image cannot be saved refuses its changes: the call that made one fails with the
// file error, the simulator's adapter error and the reason, a clock set is taken back, and once
// the folder is back a change saves with the image's mode kept whatever the umask, leaving no
// temporary file. The folder is replaced by a file after the attach, which no user, root
// included, can save into.
TEST_F(SimTest, ChangeThatCannotBeSavedFailsItsCall) {
  const std::filesystem::path folder = TempDir() / "unsaved", away = TempDir() / "unsaved.away";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "phone.json").string();
  std::ofstream(path) << DemoImage().dump();
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  AttachImage(path);
  std::filesystem::rename(folder, away);
  std::ofstream(folder.string()) << "not a folder";

  const HRESULT notSaved = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  const std::string reason = "phone image " + path + ": cannot save: Not a directory";
  auto manager = Create<IQclTerminalManager>(CLSID_QclTerminalManager);
  DATE before = 0, after = 0;
  ASSERT_EQ(manager->GetDateTime(&before), S_OK);
  EXPECT_EQ(manager->SetDateTime(MakeDate(2001, 2, 3, 4, 5, 6)), notSaved);
  EXPECT_EQ(ErrorDescription(), reason);
  ASSERT_EQ(manager->GetDateTime(&after), S_OK);
  EXPECT_NEAR(after, before, 60.0 / 86400);

  // Not only the first change of the work: every one while saves fail.
  auto book = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
  for (const char* name : {"Grandma", "Grandpa"}) {
    LONG location = 0;
    EXPECT_EQ(WriteContact(book, kSimMemory, {{1, name}, {7, "+358401000003"}}, &location), notSaved) << name;
    EXPECT_EQ(ErrorDescription(), reason);
    LONG error = 0;
    EXPECT_EQ(book->GetAdapterError(&error), S_OK);
    EXPECT_EQ(error, QCLSIM_ERROR_NOT_SAVED);
  }
  // The next call's failure is not told with the reason of this one.
  EXPECT_EQ(book->DeleteEntry(2, 5, 99), E_FAIL);
  EXPECT_EQ(ErrorDescription(), "");

  std::filesystem::remove(folder);
  std::filesystem::rename(away, folder);
  const mode_t umask = ::umask(077);
  EXPECT_EQ(manager->SetDateTime(MakeDate(2001, 2, 3, 4, 5, 6)), S_OK);
  ::umask(umask);
  EXPECT_EQ(ReadJson(path)["clock"].get<std::string>().substr(0, 13), "2001-02-03T04");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"phone.json", "phone.json.lock"}));
}

// The save as a fault: the HRESULT and adapter error chosen, once, then the save goes through.
TEST_F(SimTest, SaveFaultFailsTheChangingCall) {
  AttachImage(WriteImage("save-fault.json", DemoImage()));
  ASSERT_EQ(control_->SetFault(BSTR(u"PhoneImage.Save"), 1, E_ACCESSDENIED, 4242), S_OK);
  auto manager = Create<IQclTerminalManager>(CLSID_QclTerminalManager);
  EXPECT_EQ(manager->SetDateTime(MakeDate(2001, 2, 3, 4, 5, 6)), E_ACCESSDENIED);
  const std::string description = ErrorDescription();
  EXPECT_EQ(description.rfind("phone image ", 0), 0u) << description;
  EXPECT_NE(description.find(": cannot save: Access is denied."), std::string::npos) << description;
  EXPECT_EQ(manager->SetDateTime(MakeDate(2001, 2, 3, 4, 5, 6)), S_OK);
}

}  // namespace
}  // namespace qclsim_test

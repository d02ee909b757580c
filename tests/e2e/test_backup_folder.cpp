// A backup folder shared by several runs, a backup killed half way, and hostile files in a
// backup folder: one writer at a time, the earlier backup or the new one and never a mix, and
// nothing read that is not a regular file inside the folder.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Tslctl.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

class BackupFolderRuns : public TslctlTest {
 protected:
  // Runs tslctl with `env` added to its environment.
  Result RunWith(const std::vector<std::pair<std::string, std::string>>& env, const std::vector<std::string>& args) {
    return Finish(StartWith(env, args));
  }
  pid_t StartWith(const std::vector<std::pair<std::string, std::string>>& env, const std::vector<std::string>& args) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const pid_t pid = Start(args, "");
    for (const auto& [name, value] : env) unsetenv(name.c_str());
    return pid;
  }
  // Like Run, but a run that has not ended after 20 s is killed and fails the test: a FIFO must
  // not hang it.
  Result RunBounded(const std::vector<std::string>& args) {
    const pid_t pid = Start(args, "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "tslctl did not end";
        kill(pid, SIGKILL);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Finish(pid);
  }
  // What killed backups of `dir` left: staging folders beside it and temporary files in it.
  std::vector<std::string> Leftovers(const fs::path& dir) const {
    std::vector<std::string> names;
    const std::string prefix = "." + dir.filename().string() + ".tslctl-";
    for (const auto& entry : fs::directory_iterator(dir.parent_path())) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().filename().string());
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".~") != std::string::npos || name.rfind(".backup.json.", 0) == 0) names.push_back(name);
    }
    return names;
  }
  static void ReplaceFolder(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (fs::exists(to, error)) fs::permissions(to, fs::perms::owner_all, error);
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
};

// Two backups of two phones into one folder at once: the second waits for the first (or, told
// not to wait, fails naming it), and the folder passes verify after every round.
TEST_F(BackupFolderRuns, TwoBackupsIntoOneFolderTakeTurns) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  const nlohmann::json image = ReadJson(phone_);
  WriteJson(phone_, WithManyContacts(image, 150));
  const fs::path other = dir_ / "other.json";
  WriteJson(other, WithManyContacts(image, 151));
  ASSERT_EQ(Run({"backup", "B"}).status, 0);
  for (int round = 0; round < 6; ++round) {
    const bool wait = round % 2 == 0;
    const std::vector<std::pair<std::string, std::string>> env = {{"TSL_LOCK_WAIT_MS", wait ? "20000" : "0"}};
    const pid_t first = StartWith(env, {"backup", "B"});
    const pid_t second = StartWith(env, {"--phone", other.string(), "backup", "B"});
    const Result results[] = {Finish(first), Finish(second)};
    const pid_t others[] = {second, first};
    for (int i = 0; i < 2; ++i) {
      if (wait || results[i].status == 0) {
        EXPECT_EQ(results[i].status, 0) << "round " << round << ": " << results[i].err;
      } else {
        EXPECT_EQ(results[i].status, 1) << results[i].err;
        EXPECT_NE(results[i].err.find("B is being written by tslctl backup, pid " + std::to_string(others[i])),
                  std::string::npos)
            << results[i].err;
      }
    }
    const Result verify = Run({"verify", "B"});
    EXPECT_EQ(verify.status, 0) << "round " << round << ": " << verify.err;
  }
}

// A folder held by another program: writers and, against a writer, readers give up after the
// wait naming the folder and the holder; readers share it with readers.
TEST_F(BackupFolderRuns, AHeldFolderIsRefusedNamingTheHolder) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "B"}).status, 0);
  const auto before = Files(dir_ / "B");
  const std::string holder = "e2e_tests, pid " + std::to_string(getpid());
  const std::vector<std::pair<std::string, std::string>> env = {{"TSL_LOCK_WAIT_MS", "50"}};
  const int fd = open((dir_ / "B").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"backup", "B"}, {"verify", "B"}, {"restore", "--no-snapshot", "B"}}) {
    const Result r = RunWith(env, args);
    EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("tslctl: B is being written by " + holder + "; gave up waiting for it after 50 ms"),
              std::string::npos)
        << args[0] << ": " << r.err;
  }
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  const Result verify = RunWith(env, {"verify", "B"});
  EXPECT_EQ(verify.status, 0) << verify.err;
  const Result backup = RunWith(env, {"backup", "B"});
  EXPECT_EQ(backup.status, 1);
  EXPECT_NE(backup.err.find("B is being read by " + holder), std::string::npos) << backup.err;
  close(fd);
  EXPECT_EQ(Files(dir_ / "B"), before);
}

// A backup killed at each boundary of its save (the test hook counts them) leaves the earlier
// backup or the new one, each passing verify, which names what the killed run left; the next
// backup removes that.
TEST_F(BackupFolderRuns, AKilledBackupKeepsTheEarlierOne) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "earlier"}).status, 0);
  const auto earlier = Files(dir_ / "earlier");
  nlohmann::json image = ReadJson(phone_);
  WriteJson(phone_, WithManyContacts(image, 3));
  ReplaceFolder(dir_ / "earlier", dir_ / "newer");
  ASSERT_EQ(Run({"backup", "newer"}).status, 0);
  const auto newer = Files(dir_ / "newer");
  ASSERT_NE(earlier, newer);

  const fs::path b = dir_ / "B";
  int points = 0;
  bool sawEarlier = false, sawNewer = false;
  for (int n = 1; n < 100; ++n) {
    ReplaceFolder(dir_ / "earlier", b);
    const Result killed = RunWith({{"TSL_TEST_KILL_AT", std::to_string(n)}}, {"backup", "B"});
    if (killed.status == 0) {
      points = n - 1;
      EXPECT_EQ(Files(b), newer);
      break;
    }
    ASSERT_EQ(killed.status, 128 + SIGKILL) << n << ": " << killed.err;
    const std::string where = killed.err.substr(killed.err.find("test hook"));
    const auto files = Files(b);
    EXPECT_TRUE(files == earlier || files == newer) << "a mix after the kill " << where;
    (files == earlier ? sawEarlier : sawNewer) = true;
    const Result verify = Run({"verify", "B"});
    EXPECT_EQ(verify.status, 0) << where << verify.err;
    const std::vector<std::string> left = Leftovers(b);
    for (const std::string& name : left) {
      EXPECT_NE(verify.err.find("warning: "), std::string::npos) << where;
      EXPECT_NE(verify.err.find(name), std::string::npos) << where << ": verify does not name " << name;
    }
    const Result next = Run({"backup", "B"});
    EXPECT_EQ(next.status, 0) << where << next.err;
    EXPECT_EQ(Leftovers(b), std::vector<std::string>()) << "after " << where;
  }
  // Before and after each of the demo phone's seven files, before the manifest, around the swap.
  EXPECT_GE(points, 17);
  EXPECT_TRUE(sawEarlier);
  EXPECT_TRUE(sawNewer);
}

// Hostile files in a backup folder: links (even to a copy of the very file), FIFOs and devices
// are refused naming the file, by verify and by restore, and nothing reaches the phone.
TEST_F(BackupFolderRuns, LinksFifosAndDevicesInAFolderAreRefused) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "good"}).status, 0);
  WriteJson(phone_, WithManyContacts(ReadJson(phone_), 2));
  const std::string phone = Read(phone_);
  const struct {
    const char* name;  // the file of the backup that is replaced
    const char* by;    // "fifo", "outside" (a link to a copy of the file outside the folder) or a link target
    const char* kind;
  } cases[] = {
      {"phonebook.csv", "fifo", "a FIFO"},
      {"backup.json", "fifo", "a FIFO"},
      {"phonebook.csv", "outside", "a symbolic link"},
      {"Shopping list.WAV", "outside", "a symbolic link"},
      {"backup.json", "outside", "a symbolic link"},
      {"phonebook.csv", "/dev/null", "a symbolic link"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string folder = "B" + std::to_string(i++);
    ReplaceFolder(dir_ / "good", dir_ / folder);
    const fs::path target = dir_ / folder / c.name;
    const fs::path copy = dir_ / ("outside-" + folder);
    fs::copy_file(target, copy);
    fs::permissions(dir_ / folder, fs::perms::owner_all);
    fs::remove(target);
    if (std::string(c.by) == "fifo") {
      ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    } else {
      fs::create_symlink(std::string(c.by) == "outside" ? fs::path("..") / copy.filename() : fs::path(c.by), target);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"verify", folder}, {"restore", "--no-snapshot", folder}}) {
      const Result r = RunBounded(args);
      EXPECT_EQ(r.status, 1) << args[0] << " " << c.name << " " << c.by << ": " << r.err;
      EXPECT_NE(r.err.find(folder + "/" + c.name), std::string::npos) << args[0] << ": " << r.err;
      EXPECT_NE(r.err.find(c.kind), std::string::npos) << args[0] << ": " << r.err;
    }
    EXPECT_EQ(Read(phone_), phone) << "the restore of " << c.name << " as " << c.by << " reached the phone";
  }
}

}  // namespace
}  // namespace e2e

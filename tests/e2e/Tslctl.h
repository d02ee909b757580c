// Runs the built tslctl in a fresh directory of its own: its registry, its phone image (a copy
// of the demo phone), its data home and its state home (snapshots) are there, so nothing of the
// user's is touched.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

struct Result {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  std::vector<std::string> Lines() const;
};

class TslctlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // tslctl --registry R --phone P ARGS (without --phone P when passPhone_ is false), with `input`
  // on standard input.
  Result Run(const std::vector<std::string>& args, const std::string& input = "");
  // tslctl script with the given lines.
  Result Script(const std::string& lines) { return Run({"script"}, lines); }

  // Starts tslctl without waiting; Finish collects it. Several may run at once.
  pid_t Start(const std::vector<std::string>& args, const std::string& input);
  Result Finish(pid_t pid);
  // What the process started last has written so far.
  std::string OutputSoFar() const;
  std::string ErrorsSoFar() const;
  // Waits (up to a minute) until the process started last has written `text` on standard error.
  void WaitForError(const std::string& text) const;

  // Skips the test when the engine module has not been built.
  bool EngineMissing() const;

  std::filesystem::path dir_;
  std::filesystem::path phone_;
  bool passPhone_ = true;  // whether Run and Start give --phone phone_
  std::filesystem::path registry_;

 private:
  std::map<pid_t, std::string> streams_;  // the suffix of each process's stream files
  std::string lastStreams_;
};

// A file's bytes ("" when it cannot be read), and phone images as JSON.
std::string Read(const std::filesystem::path& path);
nlohmann::json ReadJson(const std::filesystem::path& path);
void WriteJson(const std::filesystem::path& path, const nlohmann::json& json);
// The words of the command that `text` gives after `marker`, to the end of that line; none when
// the marker is not there.
std::vector<std::string> CommandAfter(const std::string& text, const std::string& marker);

// `image` with `count` phone contacts ("Person 1" ...) in place of its own, and room for as many again.
nlohmann::json WithManyContacts(nlohmann::json image, int count);

// The files of a backup folder by name, all but its manifest (backup.json), which holds the date.
std::map<std::string, std::string> Files(const std::filesystem::path& dir);
// The ASCII text of a backup file (every other unit shows as '?'), one string per line.
std::vector<std::string> BackupLines(const std::string& utf16);
// A phonebook line as the phone gives it back: the phone keeps its own fields of a contact
// (additional name, voice mail password, voice tag, tone, counters, forwarding, vibration) and
// takes the others in an order of its own.
std::string AsStored(const std::string& line);

// Whether `expected` occur in `lines` in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

}  // namespace e2e

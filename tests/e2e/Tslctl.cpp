/*
 * Runs the client as a child process on files in a temporary directory and hands its exit status
 * and output to the tests. Start writes the input to a file, forks, and points the child's
 * standard streams at files with a suffix of their own; Finish waits for the child and finds those
 * files by its process id. Because the output goes to files and not to pipes, it can be read while
 * the child runs, and the child never blocks on a full pipe. The free functions bring phone images
 * and backup files into a form that can be compared.
 */
#include "Tslctl.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file that cannot be read gives empty text, which parse rejects with an exception.
nlohmann::json ReadJson(const fs::path& path) { return nlohmann::json::parse(Read(path)); }

void WriteJson(const fs::path& path, const nlohmann::json& json) { std::ofstream(path, std::ios::trunc) << json.dump(1); }

std::vector<std::string> CommandAfter(const std::string& text, const std::string& marker) {
  std::vector<std::string> args;
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return args;
  // Takes the text between the marker and the end of its line. On a last line without a newline,
  // find returns npos; the length is then larger than what remains, and substr stops at the end of
  // the text.
  std::istringstream words(text.substr(at + marker.size(), text.find('\n', at) - at - marker.size()));
  for (std::string word; words >> word;) args.push_back(word);
  return args;
}

nlohmann::json WithManyContacts(nlohmann::json image, int count) {
  nlohmann::json& phone = image["phonebook"]["phone"];
  phone["capacity"] = 2 * count;
  phone["contacts"] = nlohmann::json::array();
  for (int i = 1; i <= count; ++i) {
    // The field ids are numbers, so the inner braces make an array of [id, text] pairs and not a
    // JSON object. Counting up from 1000000 keeps the numbers equally long.
    phone["contacts"].push_back(
        {{"location", i}, {"fields", {{1, "Person " + std::to_string(i)}, {9, "+35840" + std::to_string(1000000 + i)}}}});
  }
  return image;
}

std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() != "backup.json") files[entry.path().filename().string()] = Read(entry.path());
  }
  return files;
}

std::vector<std::string> BackupLines(const std::string& utf16) {
  std::vector<std::string> lines(1);
  // Starts after the two bytes of the byte order mark and takes the low byte first: 41 00 becomes
  // 0x41, "A". An odd byte at the end is ignored.
  for (std::size_t i = 2; i + 1 < utf16.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(utf16[i]) | static_cast<unsigned char>(utf16[i + 1]) << 8;
    if (unit == '\n') {
      lines.emplace_back();
    } else if (unit != '\r') {
      lines.back() += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
  }
  // A final newline opens a line with nothing in it, which is dropped here; empty input thus gives
  // no lines.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

std::string AsStored(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  // Only lines of kind 200 and 225 are rewritten; others come back unchanged.
  if (fields.size() < 2 || (fields[0] != "200" && fields[0] != "225")) return line;
  std::vector<std::string> pairs;
  // The second field is left out of the result, and id and value pairs follow it. With tabs
  // between the fields, "200 5 9 123 1 Ann 203 x" gives 9=123 and 1=Ann, drops 203, and ends as
  // "200 1=Ann 9=123".
  for (std::size_t i = 2; i + 1 < fields.size(); i += 2) {
    const int pit = std::stoi(fields[i]);
    if (pit == 203 || pit == 207 || pit == 216 || (pit >= 220 && pit <= 224)) continue;
    pairs.push_back(fields[i] + "=" + fields[i + 1]);
  }
  // The order is that of text, not of numbers, so 10 comes before 9. That is enough for comparing
  // two lines that both went through this function.
  std::sort(pairs.begin(), pairs.end());
  std::string stored = fields[0];
  for (const std::string& pair : pairs) stored += " " + pair;
  return stored;
}

std::vector<std::string> Result::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void TslctlTest::SetUp() {
  // mkdtemp writes the directory's name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/tslctl_e2e_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  phone_ = dir_ / "phone.json";
  registry_ = dir_ / "registry.reg";
  fs::copy_file(TSL_DEMO_PHONE, phone_);
}

void TslctlTest::TearDown() {
  // With an error code the removal does not throw, so a failed clean-up does not fail the test.
  std::error_code error;
  fs::remove_all(dir_, error);
}

bool TslctlTest::EngineMissing() const {
  return !fs::exists(fs::path(TSLCTL_PATH).parent_path() / ".." / "lib" / "libtsleng.so");
}

pid_t TslctlTest::Start(const std::vector<std::string>& args, const std::string& input) {
  // Each process has streams of its own, so that several may run at once.
  const std::string suffix = std::to_string(streams_.size());
  // The input file is written and closed in a block of its own before the fork, so the child finds
  // it complete.
  const std::string inName = "stdin" + suffix, outName = "stdout" + suffix, errName = "stderr" + suffix;
  { std::ofstream(dir_ / inName) << input; }
  std::vector<std::string> all = {TSLCTL_PATH, "--registry", registry_.string()};
  if (passPhone_) all.insert(all.end(), {"--phone", phone_.string()});
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = fork();
  // The child leaves through _exit, so it neither runs the test program's exit handlers nor
  // flushes its copied buffers. Status 127 means that the client could not be started.
  if (pid == 0) {
    // Comes before the opens, which use bare file names. It also makes relative paths in the
    // arguments, such as a backup folder, land in the test's directory.
    if (chdir(dir_.c_str()) != 0) _exit(127);
    const int in = open(inName.c_str(), O_RDONLY);
    const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Set after the fork, so the test program's own environment stays as it was.
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    unsetenv("TSL_PHONE_IMAGE");
    // The phone's settle pauses (two seconds per GPRS group) shortened to a token wait.
    setenv("TSL_PHONE_WAIT_MAX_MS", "1", 1);
    std::vector<char*> argv;
    // These pointers lead into the strings of all, which must stay unchanged until execv.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  streams_[pid] = suffix;
  lastStreams_ = suffix;
  return pid;
}

Result TslctlTest::Finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  Result result;
  // A child ended by signal 6, for example, gives 128 + 6 = 134.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const std::string suffix = streams_[pid];
  result.out = Read(dir_ / ("stdout" + suffix));
  result.err = Read(dir_ / ("stderr" + suffix));
  // A sanitizer's report in the program fails the test whatever its exit status.
  EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("runtime error:"), std::string::npos) << result.err;
  return result;
}

std::string TslctlTest::OutputSoFar() const { return Read(dir_ / ("stdout" + lastStreams_)); }
void TslctlTest::WaitForError(const std::string& text) const {
  // Running out of time is not reported: the caller has to check for the text itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ErrorsSoFar().find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string TslctlTest::ErrorsSoFar() const { return Read(dir_ / ("stderr" + lastStreams_)); }

Result TslctlTest::Run(const std::vector<std::string>& args, const std::string& input) {
  return Finish(Start(args, input));
}

::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  std::size_t next = 0;
  for (const std::string& line : lines) {
    // One output line satisfies at most one expected line, so expecting the same line twice needs
    // two occurrences. After a failure, next points at the first expected line that was not found.
    if (next < expected.size() && line == expected[next]) ++next;
  }
  if (next == expected.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  return ::testing::AssertionFailure() << "missing, in order from: \"" << expected[next] << "\"\noutput:\n" << all;
}

}  // namespace e2e

/*
 * Starts the test program again in a role and carries that role out in the new process. StartChild
 * passes the role and the image path as the two arguments, and main hands them to RunChild, whose
 * return value becomes the exit status. Results come back as text on standard output. A status of
 * 2 means no terminal manager, 3 a failed attach, 4 a failed read and 5 a failed flush.
 */
#include "Children.h"

#include <cstdio>
#include <tuple>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SimFixture.h"
#include "platform/errorinfo.h"

extern char** environ;

namespace qclsim_test {

namespace {

// Fields are selected by an index from 1, and the getters then answer for the selected one. The
// first name field wins; an entry without one gives an empty string.
std::string NameOfEntry(IQclPhonebookEntry* entry) {
  LONG count = 0, type = 0;
  entry->GetFieldCount(&count);
  for (LONG i = 1; i <= count; ++i) {
    BSTR text;
    if (entry->SelectField(i) == S_OK && entry->GetFieldType(&type) == S_OK && type == QCL_FIELD_NAME &&
        entry->GetFieldText(&text) == S_OK) {
      return Utf16ToUtf8(text.str());
    }
  }
  return {};
}

int PrintPhonebook() {
  auto book = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
  if (!book) return 4;
  for (const auto& [label, memory, storage] : {std::tuple{"phone", 2, 5}, std::tuple{"sim", 1, 6}}) {
    LONG location = 1;
    ComPtr<IQclPhonebookEntry> entry;
    // The end of a memory shows as a failed read, so a failure is what ends the walk.
    for (HRESULT hr = book->ReadEntry(QCL_PB_READ_FIRST, 0, memory, storage, &location, BSTR(u""), &entry);
         SUCCEEDED(hr); hr = book->ReadEntry(QCL_PB_READ_NEXT, 0, memory, storage, &location, BSTR(u""), &entry)) {
      std::printf("%s %d %s\n", label, static_cast<int>(location), NameOfEntry(entry.Get()).c_str());
    }
  }
  ComPtr<IQclCallerGroup> group;
  for (LONG slot = 1; SUCCEEDED(book->ReadCallerGroup(slot, &group)); ++slot) {
    BSTR name;
    group->GetName(&name);
    std::printf("group %d %s\n", static_cast<int>(slot), Utf16ToUtf8(name.str()).c_str());
  }
  return 0;
}

}  // namespace

int RunChild(const std::string& role, const std::string& image) {
  ComPtr<IQclTerminalManager> manager;
  if (FAILED(CoCreateInstance(CLSID_QclTerminalManager, nullptr, CLSCTX_ALL, IID_IQclTerminalManager,
                              reinterpret_cast<void**>(&manager)))) {
    return 2;
  }
  auto control = manager.As<IQclSimControl>();
  // This role stands before the common attach because a refused attach is the result it has to
  // print, not a reason to exit with 3.
  if (role == kChildAttach) {
    control->SetImagePath(BSTR(Utf8ToUtf16(image)));
    const HRESULT hr = control->Attach();
    ComPtr<IErrorInfo> info;
    BSTR text;
    if (FAILED(hr) && GetErrorInfo(0, &info) == S_OK && info) info->GetDescription(&text);
    std::printf("0x%08X %s\n", static_cast<unsigned>(hr), Utf16ToUtf8(text.str()).c_str());
    return 0;
  }
  if (control->SetImagePath(BSTR(Utf8ToUtf16(image))) != S_OK || control->Attach() != S_OK) return 3;
  if (role == kChildReadClock) {
    DATE now = 0;
    if (manager->GetDateTime(&now) != S_OK) return 4;
    std::printf("%.9f\n", now);
    return 0;
  }
  if (role == kChildReadPhonebook) return PrintPhonebook();
  // A role that matched none of the above ends up in this loop. The date changes each round, and
  // days stop at 28 so that they exist in each month: i = 30 gives month 7, day 3.
  for (int i = 0;; ++i) {
    manager->SetDateTime(MakeDate(2001, 1 + i % 12, 1 + i % 28, 0, 0, 0));
    if (control->Flush() != S_OK) return 5;
  }
}

// With `output` the child has already been waited for when its pid is returned; without it the
// child still runs, and the caller has to end it and wait for it.
pid_t StartChild(const std::string& role, const std::string& image, std::string* output) {
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  }
  // The argument array takes pointers to non-const characters, so the strings are copied into
  // locals that outlast the spawn call.
  std::string self = "/proc/self/exe";
  std::string roleArg = role;
  std::string imageArg = image;
  char* argv[] = {self.data(), roleArg.data(), imageArg.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  if (output != nullptr) {
    // As long as the parent holds a write end, read cannot report the end of the output and the
    // loop below would hang.
    close(pipeFds[1]);
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output->append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // Waiting comes after the reading, since a child blocked on a full pipe would never end.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output->append("(child failed)");
  }
  return pid;
}

}  // namespace qclsim_test

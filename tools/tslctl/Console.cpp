#include "tslctl/Console.h"

#include <unistd.h>

#include <cstdio>

#include "tsleng/TSLEngineTypes.h"
#include "tslctl/EventSink.h"
#include "tslctl/Items.h"

namespace tslctl {

CConsole::CConsole(const Options& options)
    : quiet_(options.quiet), events_(options.events), progress_(isatty(STDERR_FILENO) == 1) {}

void CConsole::Write(std::FILE* stream, const std::string& text) {
  if (text.empty()) return;  // most progress events change nothing that is shown
  std::fputs(text.c_str(), stream);
  // Flushed at once, so that a script reading standard output through a pipe gets an event when it
  // happens and not when a buffer fills.
  std::fflush(stream);
}

void CConsole::OnEvent(const EngineEvent& e) {
  if (events_) Write(stdout, FormatEvent(e) + "\n");
  switch (e.kind) {
    case EventKind::ProgressResp:
      if (!quiet_) Write(stderr, progress_.Update(e.args[0], e.args[1], e.args[2]));
      break;
    case EventKind::AdapterError:
      errorItems_.push_back(e.args[1]);
      Write(stderr, progress_.Interrupt() + "error: " + ItemLabel(e.args[1]) + ": adapter error " +
                        std::to_string(e.args[0]) + "\n");
      break;
    case EventKind::ComError: {
      const std::string text = WithoutLineBreaks(e.description.value_or(""));
      if (e.args[1] == -1) taskFailed_ = true;
      else errorItems_.push_back(e.args[1]);
      Write(stderr, progress_.Interrupt() + "error: " + (e.args[1] == -1 ? "" : ItemLabel(e.args[1]) + ": ") +
                        (text.empty() ? "failure" : Printable(text)) + " (" + HResultText(e.args[0]) + ")\n");
      break;
    }
    case EventKind::QueryMemoryResp:
    case EventKind::QuerySupportResp:
      found_.push_back(e.args[1]);
      break;
    case EventKind::DeviceNotify:
      if (e.args[0] == REMOVED && expectedRemovals_ > 0) {
        --expectedRemovals_;
      } else if (e.args[0] == REMOVED) {
        Write(stderr, progress_.Interrupt() + "tslctl: the phone was removed\n");
      }
      break;
    case EventKind::StateChanged:
      break;
  }
}

void CConsole::ExpectRemoval() {
  std::lock_guard lock(EventLock());
  ++expectedRemovals_;
}

void CConsole::Message(std::string_view text) {
  std::lock_guard lock(EventLock());
  Write(stderr, progress_.Interrupt() + Printable(text) + "\n");
}

void CConsole::Summary(std::string_view text) {
  std::lock_guard lock(EventLock());
  if (!quiet_) Write(stdout, Printable(text) + "\n");
}

void CConsole::FinishProgress() {
  std::lock_guard lock(EventLock());
  Write(stderr, progress_.Finish());
}

int CConsole::ItemErrors() {
  std::lock_guard lock(EventLock());
  return static_cast<int>(errorItems_.size());
}

std::vector<LONG> CConsole::ErrorItems() {
  std::lock_guard lock(EventLock());
  return errorItems_;
}

bool CConsole::TaskFailed() {
  std::lock_guard lock(EventLock());
  // Asking clears the flag, so a failure is reported to one caller and does not carry over to the
  // next task.
  return std::exchange(taskFailed_, false);
}

std::vector<LONG> CConsole::Found() {
  std::lock_guard lock(EventLock());
  return found_;
}

void CConsole::ClearFound() {
  std::lock_guard lock(EventLock());
  found_.clear();
}

}  // namespace tslctl

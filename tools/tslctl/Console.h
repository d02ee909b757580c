// What a person sees of the engine's events: progress on standard error (a bar on a terminal,
// plain lines otherwise), each per-item error as it comes, and with --events every event in the
// script's form on standard output. It also keeps what the commands ask afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tslctl/Format.h"
#include "tslctl/Options.h"
#include "tslctl/ProgressDisplay.h"

namespace tslctl {

class CConsole {
 public:
  explicit CConsole(const Options& options);

  // The sink's listener; called with the event lock held, as the sink calls its listener.
  void OnEvent(const EngineEvent& event);

  // A line on standard error, clear of the progress bar. Names, paths and texts in it may come
  // from anywhere: it is shown as Printable, a line break inside as \n.
  void Message(std::string_view text);
  // A line on standard output unless --quiet, shown as Printable.
  void Summary(std::string_view text);
  // Ends the progress display of a task.
  void FinishProgress();
  // The next removal of the phone is the client's own switch to another phone, not news.
  void ExpectRemoval();

  // Per-item errors (AdapterError, ComError for an item) since the start.
  int ItemErrors();
  // The item of each of those errors, in order.
  std::vector<LONG> ErrorItems();
  // Whether a task ended with ComError for the whole task since the last time this was asked.
  bool TaskFailed();
  // The foundItem of every QueryMemoryResp / QuerySupportResp since the last ClearFound.
  std::vector<LONG> Found();
  void ClearFound();

 private:
  void Write(std::FILE* stream, const std::string& text);

  // All below is kept under the event lock (EventSink.h).
  bool quiet_;
  bool events_;
  CProgressDisplay progress_;
  std::vector<LONG> errorItems_;
  bool taskFailed_ = false;
  int expectedRemovals_ = 0;
  std::vector<LONG> found_;
};

}  // namespace tslctl

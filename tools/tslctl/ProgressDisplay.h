// What a person sees of a task's progress: a bar redrawn in place on a terminal, or a plain
// line, whenever the whole percentage changes or an item is first worked on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace tslctl {

class CProgressDisplay {
 public:
  explicit CProgressDisplay(bool terminal, int width = 30) : terminal_(terminal), width_(width) {}

  // The text to write for a ProgressResp event; empty when nothing changed that is shown.
  std::string Update(LONG total, LONG current, LONG item);
  // The text to write before a message line so that it does not mix with the bar; the next
  // update draws the bar again below the message.
  std::string Interrupt();
  // The text that ends the display after the task.
  std::string Finish();

 private:
  std::string Line();

  bool terminal_;
  int width_;
  bool drawn_ = false;  // a bar is on the terminal's current line
  int percent_ = -1;
  LONG item_ = -1;       // the newest item worked on
  LONG namedItem_ = -1;  // the item of itemName_, looked up only when a line shows it
  std::string itemName_;
  // Named so far in this task: a handful, searched whenever the item in work changes.
  std::vector<LONG> seenItems_;
};

}  // namespace tslctl

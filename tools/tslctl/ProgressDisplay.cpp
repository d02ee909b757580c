#include "tslctl/ProgressDisplay.h"

#include <algorithm>
#include <cstdio>

#include "tslctl/Items.h"

namespace tslctl {

std::string CProgressDisplay::Update(LONG total, LONG current, LONG item) {
  // An empty task is complete; the engine's counts are never negative, but the display must not misdraw.
  const long long whole = std::max<LONG>(total, 0);
  const long long done = std::clamp<long long>(current, 0, whole);
  const int percent = whole == 0 ? 100 : static_cast<int>(done * 100 / whole);
  // The item in work flips between a record's fields many times a percent; a line is worth
  // writing only for a new percentage or an item not named before in this task. Its name is
  // looked up only for a line that shows it: most events write nothing.
  bool newItem = false;
  if (item != -1 && item != item_) {
    item_ = item;
    newItem = std::find(seenItems_.begin(), seenItems_.end(), item) == seenItems_.end();
    if (newItem) seenItems_.push_back(item);
  }
  if (percent == percent_ && !newItem) return "";
  percent_ = percent;
  if (!terminal_) return Line() + "\n";
  drawn_ = true;
  return "\r" + Line() + "\x1b[K";
}

std::string CProgressDisplay::Line() {
  if (item_ != namedItem_) {
    namedItem_ = item_;
    itemName_ = item_ == -1 ? std::string() : ItemName(item_);
  }
  if (!terminal_) {
    return "progress " + std::to_string(percent_) + "%" + (itemName_.empty() ? "" : " " + itemName_);
  }
  const int filled = percent_ * width_ / 100;
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", percent_);
  return "[" + std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(width_ - filled), '.') +
         "] " + number + (itemName_.empty() ? "" : "  " + itemName_);
}

std::string CProgressDisplay::Interrupt() {
  if (!drawn_) return "";
  drawn_ = false;
  percent_ = -1;  // the next update draws the bar again
  return "\r\x1b[K";
}

std::string CProgressDisplay::Finish() {
  const bool drawn = drawn_;
  drawn_ = false;
  percent_ = -1;
  item_ = namedItem_ = -1;
  itemName_.clear();
  seenItems_.clear();
  return drawn ? "\n" : "";
}

}  // namespace tslctl

// A few flags for each PIT, kept while a walk or a file load lasts: both ask the same questions of
// the engine for every record and need each answer only once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPitFlags {
 public:
  // Starts with every flag clear; until then, and after Stop, nothing is kept.
  void Start() { flags_.assign(kPits, 0); }
  void Stop() { std::vector<std::uint8_t>().swap(flags_); }
  bool Active() const noexcept { return !flags_.empty(); }
  // The flags of pit, or null when nothing is kept for it (a PIT past the table is asked each time).
  std::uint8_t* At(int pit) noexcept {
    return pit >= 0 && static_cast<std::size_t>(pit) < flags_.size() ? &flags_[static_cast<std::size_t>(pit)]
                                                                      : nullptr;
  }

 private:
  static constexpr std::size_t kPits = 2048;  // above every PIT there is
  std::vector<std::uint8_t> flags_;
};

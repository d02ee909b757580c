// How the client gives up: a message for standard error and the exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace tslctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

class CFailure : public std::runtime_error {
 public:
  explicit CFailure(const std::string& message, int exitCode = kExitFailure)
      : std::runtime_error(message), exitCode_(exitCode) {}
  int ExitCode() const noexcept { return exitCode_; }

 private:
  int exitCode_;
};

}  // namespace tslctl

// Child processes: the test program started again in a role, so that what one process left
// in a phone image is seen by a fresh process.
#pragma once

#include <string>
#include <sys/types.h>

namespace qclsim_test {

// Attaches the image, prints the phone's clock (a DATE) on standard output and ends.
inline constexpr char kChildReadClock[] = "--child-read-clock";
// Attaches the image, prints every contact ("phone <location> <name>", "sim ...") and caller
// group ("group <slot> <name>") on standard output and ends.
inline constexpr char kChildReadPhonebook[] = "--child-read-phonebook";
// Attaches the image and sets the clock and flushes, over and over, until killed.
inline constexpr char kChildSaveLoop[] = "--child-save-loop";
// Tries to attach the image; prints the HRESULT ("0x%08X") and the error object's text, and ends.
inline constexpr char kChildAttach[] = "--child-attach";

int RunChild(const std::string& role, const std::string& image);

// Starts the test program in a role; `output` (may be null) receives its standard output and
// the call waits for the end, else it returns at once.
pid_t StartChild(const std::string& role, const std::string& image, std::string* output);

}  // namespace qclsim_test

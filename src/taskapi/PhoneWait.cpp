/*
 * Sleeps in short slices so that a cancelled task ends its pause early.
 */
#include "taskapi/PhoneWait.h"

#include <algorithm>
#include <cstdlib>

#include "platform/threads.h"
#include "taskapi/TaskContext.h"

namespace {
constexpr DWORD kSlice = 100;
}  // namespace

DWORD PhoneWaitLength(DWORD milliseconds) {
  const char* text = std::getenv(kPhoneWaitMaxVariable);
  if (text == nullptr || milliseconds == 0) return milliseconds;
  char* end = nullptr;
  const unsigned long cap = std::strtoul(text, &end, 10);
  // The minus sign needs its own test, because strtoul accepts "-5" and wraps it to a huge number.
  if (end == text || *end != '\0' || text[0] == '-') return milliseconds;
  // Compared before narrowing, so a large cap is not truncated. A cap of 0 gives 1.
  return std::max<DWORD>(1, static_cast<DWORD>(std::min<unsigned long>(cap, milliseconds)));
}

void WaitForPhone(CTaskContext& ctx, DWORD milliseconds) {
  ctx.CheckCancel();
  // A 250 ms pause sleeps 100, 100 and 50.
  for (DWORD left = PhoneWaitLength(milliseconds); left > 0;) {
    const DWORD slice = std::min(left, kSlice);
    Sleep(slice);
    left -= slice;
    ctx.CheckCancel();
  }
}

// A pause some phone operations need before the next call (a stored GPRS group settles for two
// seconds). TSL_PHONE_WAIT_MAX_MS caps every such pause, so that tests that store thousands of
// settings, the fault sweep among them, run in seconds: it shortens a pause, never skips it.
#pragma once

#include "platform/types.h"

class CTaskContext;

inline constexpr char kPhoneWaitMaxVariable[] = "TSL_PHONE_WAIT_MAX_MS";

// How long a pause of `milliseconds` lasts: that, or the cap when it is shorter (at least 1).
DWORD PhoneWaitLength(DWORD milliseconds);
// Waits for the phone; a cancellation point before, during (every 100 ms) and after.
void WaitForPhone(CTaskContext& ctx, DWORD milliseconds);

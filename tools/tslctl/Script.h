// The script command: one engine call per line, every result and event in a stable form.
//
// A call's line is printed when the call returns. Events raised on the calling thread inside a
// call come before its line; events from other threads that arrive during a call wait until the
// line is out, and otherwise print as they arrive. So the output does not depend on how quickly
// a worker thread starts.
#pragma once

#include "tslctl/Options.h"

namespace tslctl {

int RunScript(const Options& options);

}  // namespace tslctl

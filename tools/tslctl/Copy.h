// tslctl copy: one phone's data onto another in one run.
#pragma once

#include "tslctl/Options.h"

namespace tslctl {

// Reads the chosen items from the phone --from and writes them to the second phone (--to, else
// the phone the other commands use), after a snapshot of what that replaces there; both phones
// stay this program's for the whole run. Then reads the second phone back and names what did
// not arrive as it was read. Returns the exit status or throws CFailure.
int Copy(const Options& options);

}  // namespace tslctl

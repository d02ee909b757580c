// Ctrl-C: the signal handler only raises a flag; the main thread looks at it and does the work
// (cancelling the running task). A second Ctrl-C ends the program at once.
#pragma once

namespace tslctl {

void InstallInterruptHandler();
bool Interrupted();

}  // namespace tslctl

// The commands of tslctl; each returns the exit status or throws CFailure.
#pragma once

#include "tslctl/Options.h"

namespace tslctl {

int RunCommand(const Options& options);

}  // namespace tslctl

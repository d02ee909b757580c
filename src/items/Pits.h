// The PIT numbers belong to the backup format, which clients read too.
#pragma once

#include "tslformat/Pits.h"

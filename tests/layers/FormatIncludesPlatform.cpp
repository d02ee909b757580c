// The backup format library is for any client: it stands on the standard library alone.
#include "tslformat/Pits.h"
#include "platform/types.h"

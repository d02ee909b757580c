// The walks over numbered groups, bearers, bookmarks and settings end where the phone has no
// further one; it says so with an adapter error of its own. Any other failure of the get ends
// the walk too, but is reported.
#pragma once

#include "items/QclCalls.h"

// Call after a failed get from `source`; answers whether it was the end of the walk.
template <class QclObject>
bool EndOfWalk(CTaskContext& ctx, QclObject& source, LONG endError, int pit) {
  const LONG error = AdapterErrorOf(source);
  if (error == endError) return true;
  ctx.ReportAdapterError(error, pit);
  return false;
}

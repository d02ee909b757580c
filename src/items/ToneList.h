// What the phone's tone list says of one tone number: the walk the caller groups and the
// profiles share before they give a phone a tone. Each draws its own answer from it.
#pragma once

#include "platform/types.h"

class CTaskContext;

struct ToneLookup {
  enum Outcome {
    kUnknown,  // the list could not be read (reported): keep the tone as it is
    kEmpty,    // the phone lists no tones
    kUsable,   // listed, and its flag allows it
    kBarred,   // listed with flag 0: it must not be used
    kMissing,  // not listed
  };
  Outcome outcome = kUnknown;
  SHORT firstTone = 0;  // the first tone the phone lists, when it lists any
};

// Walks the tone service's list for the tone (compared as 16-bit numbers). Failures are
// reported for PIT_PROFILE; a flag that cannot be read does not bar the tone.
ToneLookup LookUpTone(CTaskContext& ctx, LONG tone);

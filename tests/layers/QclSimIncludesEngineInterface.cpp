// The simulated phone knows its control interface, not the engine's.
#include "qclsim/QclSimControl.h"
#include "tsleng/ITSLEngine.h"

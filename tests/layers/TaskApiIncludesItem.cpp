// The task interface lies below the phone items.
#include "qcl/QclServices.h"
#include "items/PhoneItem.h"

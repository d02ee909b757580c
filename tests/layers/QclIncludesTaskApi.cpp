// The QCL declarations know nothing of tasks.
#include "platform/hresult.h"
#include "taskapi/TaskContext.h"

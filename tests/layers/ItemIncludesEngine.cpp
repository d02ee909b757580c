// A phone item sees its task through the task interface, never the engine.
#include "taskapi/TaskContext.h"
#include "engine/Engine.h"

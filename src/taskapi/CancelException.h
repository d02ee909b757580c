// CCancelException: abandons a task the client cancelled. Only CTaskContext::CheckCancel
// throws it; the task body catches it.
#pragma once

class CCancelException {};

// The engine object's error reporting: every failure that leaves a public method or a worker
// becomes an HRESULT and the calling thread's error object, through these functions only.
#pragma once

#include "platform/hresult.h"
#include "platform/types.h"

// Makes an error object for hr (the system's text, else the component's own) the thread's
// current one and returns hr.
HRESULT ReportError(HRESULT hr) noexcept;

// The same for a Win32 error code, described by the system's text for the code itself: a
// positive code becomes its facility-Win32 HRESULT, 0 or less is taken as the HRESULT.
HRESULT ReportWin32Error(LONG code) noexcept;

// Call only inside a catch block: reports the exception in flight and returns its HRESULT,
// never a success. A cancelled task is E_ABORT only for a worker; elsewhere a cancel
// exception is as unexpected as any other.
HRESULT ReportCurrentException(bool inWorker) noexcept;

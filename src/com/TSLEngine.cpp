/*
 * Puts the client's calls through one gate and hands them to the engine core, turning what the
 * core throws into an HRESULT. Gated runs a short call on the caller's own thread: Enter moves the
 * state from idle to the working one, the body runs, and SetState goes back to idle. Erase, read
 * and write pass the same gate in StartTask but run in Worker on a thread of their own, so their
 * failures go out as a ComError event. Cancel and get_State do not pass the gate and so work while
 * a task is running. stateLock is released before an event is raised, because a sink may call
 * straight back.
 */
#include "com/TSLEngine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "com/ErrorReport.h"
#include "taskapi/HRException.h"
#include "platform/com.h"
#include "platform/threads.h"

namespace {

// The module's worker threads that may not have ended yet. A worker drops its reference to
// the object as its last act, so the module's code still runs for a moment after the last
// object is gone; the module may only be unloaded once the thread has left it.
std::mutex workersLock;
std::vector<std::unique_ptr<CWinThread>> workers;

// Joins (at once) the threads that have ended; call with workersLock held.
void ForgetEndedWorkers() {
  // The predicate joins as well as tests, which works because erase_if calls it exactly once for
  // each element. A thread that is still active is kept and not waited for.
  std::erase_if(workers, [](const std::unique_ptr<CWinThread>& thread) {
    if (thread->ExitCode() == STILL_ACTIVE) return false;
    thread->Join();
    return true;
  });
}

// The case labels come from the same list as those of RootPitOf in the engine, so both accept the
// same items.
bool IsTopLevelItem(TSLEngItem item) {
  switch (item) {
#define TSL_ENG_BACKUP_FILE(name, rootPit, fileName) case TSL_ENG_ITEM_##name:
#include "tsleng/TSLEngineItems.def"
      return true;
    default:
      return false;
  }
}

}  // namespace

CTSLEngine::CTSLEngine() {
  SetState(TSL_ENG_STATE_STARTING_UP);
  // The cache comes before the engine, which keeps a plain pointer to it and fetches the terminal
  // manager from it while being built.
  serviceCache = std::make_unique<CQclServiceCache>();
  engine = std::make_unique<CEngine>(this, serviceCache.get());
  SetState(TSL_ENG_STATE_IDLE);
}

HRESULT CTSLEngine::FinalConstruct() {
  // The object has several IUnknown bases, so a plain conversion would be ambiguous; the cast
  // names the one that serves as the marshaler's outer object.
  return CoCreateFreeThreadedMarshaler(static_cast<ISupportErrorInfo*>(this), &freeThreadedMarshaler);
}

CTSLEngine::~CTSLEngine() {
  SetState(TSL_ENG_STATE_SHUTTING_DOWN);
  // The engine must go before the cache: its destructor still fetches the terminal manager from
  // there to unsubscribe.
  engine.reset();
  serviceCache.reset();
  freeThreadedMarshaler.Reset();
  // The sinks still connected go with eventSource, then the lock.
}

bool CTSLEngine::WorkersRunning() {
  std::lock_guard lock(workersLock);
  ForgetEndedWorkers();
  return !workers.empty();
}

HRESULT CTSLEngine::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IMarshal && freeThreadedMarshaler) return freeThreadedMarshaler->QueryInterface(iid, out);
  return E_NOINTERFACE;
}

// ---- the state and the gate ------------------------------------------------------------------

void CTSLEngine::SetState(TSLEngState newState) {
  TSLEngState oldState;
  {
    // The old value is taken in the same step as the new one is set, so the event names the true
    // predecessor even if Cancel changed the state a moment earlier.
    std::lock_guard lock(stateLock);
    oldState = std::exchange(state, newState);
  }
  eventSource.FireStateChanged(oldState, newState);
}

bool CTSLEngine::Enter(TSLEngState working, bool startsTask) {
  {
    std::lock_guard lock(stateLock);
    // Test and change happen under one lock, so of two callers that find the engine idle just one
    // gets in.
    if (state != TSL_ENG_STATE_IDLE) return false;
    state = working;
    // Before the event: a sink may cancel from it, and that cancel belongs to this task.
    if (startsTask) engine->PrepareTask();
  }
  eventSource.FireStateChanged(TSL_ENG_STATE_IDLE, working);
  return true;
}

template <class Body>
HRESULT CTSLEngine::Gated(TSLEngState working, Body&& body) {
  // A refused call returns before SetState below, since the state then belongs to the call or task
  // that is running.
  if (!Enter(working)) return ReportError(E_FAIL);
  HRESULT hr = S_OK;
  try {
    body(*engine);
  } catch (...) {
    hr = ReportCurrentException(false);
  }
  // Reached after a failure too; otherwise one failed call would leave the gate shut for good.
  SetState(TSL_ENG_STATE_IDLE);
  return hr;
}

void CTSLEngine::CheckItem(CEngine& core, TSLEngItem item) {
  if (!core.IsValidItem(item)) throw CHRException(E_INVALIDARG);
}

// ---- synchronous methods ---------------------------------------------------------------------

HRESULT CTSLEngine::get_State(TSLEngState* out) {
  if (out == nullptr) return ReportError(E_POINTER);
  std::lock_guard lock(stateLock);
  *out = state;
  return S_OK;
}

HRESULT CTSLEngine::GetPhoneInfo(BSTR* phoneId, BSTR* phoneType, MediaType* mediaType) {
  return Gated(TSL_ENG_STATE_GETTINGPHONEINFO, [&](CEngine& core) {
    // Tested inside the gate, so a busy engine answers E_FAIL even to null pointers. The three
    // outputs are written only after the core has returned, and stay untouched if it throws.
    if (phoneId == nullptr || phoneType == nullptr || mediaType == nullptr) throw CHRException(E_POINTER);
    CString id, type;
    int media = MEDIA_UNKNOWN;
    core.GetPhoneInfo(id, type, &media);
    *phoneId = BSTR(Utf8ToUtf16(id.GetString()));
    *phoneType = BSTR(Utf8ToUtf16(type.GetString()));
    *mediaType = static_cast<MediaType>(media);
  });
}

HRESULT CTSLEngine::Initialize() {
  return Gated(TSL_ENG_STATE_INITIALIZING, [](CEngine& core) {
    if (!core.Initialize()) throw CHRException(E_FAIL);
  });
}

HRESULT CTSLEngine::QueryMemory(TSLEngItem item) {
  return Gated(TSL_ENG_STATE_QUERYING_MEMORY, [item](CEngine& core) {
    CheckItem(core, item);
    if (!core.QueryMemory(item)) throw CHRException(E_FAIL);
  });
}

HRESULT CTSLEngine::QuerySupport(TSLEngItem item) {
  return Gated(TSL_ENG_STATE_QUERYING_SUPPORT, [item](CEngine& core) {
    CheckItem(core, item);
    if (!core.QuerySupport(item)) throw CHRException(E_FAIL);
  });
}

HRESULT CTSLEngine::Select(TSLEngItem item, VARIANT_BOOL checked) {
  return Gated(TSL_ENG_STATE_SELECTING, [item, checked](CEngine& core) {
    CheckItem(core, item);
    // Only VARIANT_TRUE selects; 1 and every other value clear.
    if (!core.Select(item, checked == VARIANT_TRUE)) throw CHRException(E_FAIL);
  });
}

HRESULT CTSLEngine::ReadFile(TSLEngItem item, const BSTR& filename) {
  return Gated(TSL_ENG_STATE_READING_FILE, [item, &filename](CEngine& core) {
    CheckItem(core, item);
    // An unknown item has already failed with E_INVALIDARG; a valid one that has no backup file of
    // its own gives E_NOTIMPL.
    if (!IsTopLevelItem(item)) throw CHRException(E_NOTIMPL);
    core.ReadFile(item, filename);
  });
}

HRESULT CTSLEngine::WriteFile(TSLEngItem item, const BSTR& filename) {
  return Gated(TSL_ENG_STATE_WRITING_FILE, [item, &filename](CEngine& core) {
    CheckItem(core, item);
    if (!IsTopLevelItem(item)) throw CHRException(E_NOTIMPL);
    core.WriteFile(item, filename);
  });
}

HRESULT CTSLEngine::get_PhoneDateTime(DATE* dateTime) {
  return Gated(TSL_ENG_STATE_GETTING_PHONEDATETIME, [dateTime](CEngine& core) {
    if (dateTime == nullptr) throw CHRException(E_POINTER);
    core.GetPhoneDateTime(dateTime);
  });
}

HRESULT CTSLEngine::put_PhoneDateTime(DATE dateTime) {
  return Gated(TSL_ENG_STATE_SETTING_PHONEDATETIME, [dateTime](CEngine& core) { core.SetPhoneDateTime(dateTime); });
}

HRESULT CTSLEngine::IsWrittenToSim(TSLEngItem item, VARIANT_BOOL* isWrittenToSim) {
  // Tested before the gate, so a null pointer fails without any change of state or event.
  if (isWrittenToSim == nullptr) return ReportError(E_POINTER);
  return Gated(TSL_ENG_STATE_QUERYING_SIM_USAGE, [item, isWrittenToSim](CEngine& core) {
    CheckItem(core, item);
    *isWrittenToSim = core.IsWrittenToSim(item) ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

// ---- tasks -----------------------------------------------------------------------------------

HRESULT CTSLEngine::ErasePhone() { return StartTask(TSL_ENG_STATE_ERASING_PHONE, &Worker<&CTSLEngine::RunErase>); }
HRESULT CTSLEngine::ReadPhone() { return StartTask(TSL_ENG_STATE_READING_PHONE, &Worker<&CTSLEngine::RunRead>); }
HRESULT CTSLEngine::WritePhone() { return StartTask(TSL_ENG_STATE_WRITING_PHONE, &Worker<&CTSLEngine::RunWrite>); }

// S_OK means only that the thread was started. How the task went is told by events, the last of
// them the change back to idle.
HRESULT CTSLEngine::StartTask(TSLEngState working, UINT (*proc)(void*)) {
  if (!Enter(working, true)) return ReportError(E_FAIL);
  AddRef();  // the worker's, taken over by the thread with its parameter
  std::unique_ptr<CWinThread> thread = AfxBeginThread(proc, this);
  if (!thread) {
    // Read first, because Release and SetState may overwrite the thread's last error.
    const DWORD error = GetLastError();
    // No worker exists to take over the reference, so it is given back here.
    Release();
    SetState(TSL_ENG_STATE_IDLE);
    return ReportWin32Error(static_cast<LONG>(error));
  }
  std::lock_guard lock(workersLock);
  // Clearing out ended threads at each start keeps the list from growing with the number of tasks.
  ForgetEndedWorkers();
  try {
    workers.push_back(std::move(thread));
  } catch (const std::bad_alloc&) {
    // Not kept, the thread runs on detached; only an unload while it ends could notice.
  }
  return S_OK;
}

// The thread procedure. Dropping the reference is its last act: the object may end with it,
// on this thread.
template <void (CTSLEngine::*Run)()>
UINT CTSLEngine::Worker(void* self) {
  tsl::com::ComPtr<CTSLEngine> engineObject;
  // Attach takes over the reference that StartTask added and does not count another.
  engineObject.Attach(static_cast<CTSLEngine*>(self));
  // COM has to be initialised on this thread before the task creates services. The engine gives
  // the task a cache of its own here, as this is not the thread that built the engine.
  OleInitialize(nullptr);
  (engineObject.Get()->*Run)();
  OleUninitialize();
  return 0;
}

void CTSLEngine::RunErase() { RunTask(&CEngine::ErasePhone); }
void CTSLEngine::RunRead() { RunTask(&CEngine::ReadPhone); }
void CTSLEngine::RunWrite() { RunTask(&CEngine::WritePhone); }

// Runs on the worker thread. The failure event goes out before the change to idle, so a client
// hears why a task failed before it can start the next one.
void CTSLEngine::RunTask(void (CEngine::*task)()) {
  HRESULT hr = S_OK;
  try {
    (engine.get()->*task)();
  } catch (...) {
    hr = ReportCurrentException(true);
  }
  if (FAILED(hr)) {
    tsl::com::ComPtr<IErrorInfo> errorInfo;
    GetErrorInfo(0, &errorInfo);  // the object ReportError just made, or none
    // The item is -1 because the failure belongs to the task as a whole.
    eventSource.FireComError(hr, errorInfo.Get(), static_cast<TSLEngItem>(-1));
  }
  SetState(TSL_ENG_STATE_IDLE);
}

HRESULT CTSLEngine::Cancel(VARIANT_BOOL* cancelStarted) {
  if (cancelStarted == nullptr) return ReportError(E_POINTER);
  TSLEngState running;
  {
    std::lock_guard lock(stateLock);
    running = state;
    // Only the three tasks can be cancelled. A second Cancel finds CANCELING here and reports that
    // it started nothing.
    if (running != TSL_ENG_STATE_READING_PHONE && running != TSL_ENG_STATE_WRITING_PHONE &&
        running != TSL_ENG_STATE_ERASING_PHONE) {
      *cancelStarted = VARIANT_FALSE;
      return S_OK;
    }
    // The task goes on until it notices the request, and its own SetState then ends this state. A
    // read that is cancelled shows READING_PHONE, CANCELING, IDLE.
    state = TSL_ENG_STATE_CANCELING;
  }
  eventSource.FireStateChanged(running, TSL_ENG_STATE_CANCELING);
  {
    // Only the task that was cancelled: if it has ended meanwhile, a newer one must not be.
    std::lock_guard lock(stateLock);
    // The engine takes its contextLock inside stateLock here, as in Enter, so code that holds
    // contextLock must not wait for stateLock.
    if (state == TSL_ENG_STATE_CANCELING) engine->RequestCancel();
  }
  *cancelStarted = VARIANT_TRUE;
  return S_OK;
}

// ---- error objects and connection points -----------------------------------------------------

HRESULT CTSLEngine::InterfaceSupportsErrorInfo(REFIID iid) { return iid == IID_ITSLEngine ? S_OK : S_FALSE; }

HRESULT CTSLEngine::EnumConnectionPoints(IEnumConnectionPoints** points) { return eventSource.EnumPoints(points); }

HRESULT CTSLEngine::FindConnectionPoint(REFIID iid, IConnectionPoint** point) { return eventSource.Find(iid, point); }

// ---- IEngineEvents ---------------------------------------------------------------------------

void CTSLEngine::AdapterError(long code, int item) {
  eventSource.FireAdapterError(static_cast<LONG>(code), static_cast<TSLEngItem>(item));
}

void CTSLEngine::ComError(const _com_error& e, int item) {
  // The error object is only lent to the sinks for the length of the call; one that keeps it must
  // add a reference.
  eventSource.FireComError(e.Error(), e.ErrorInfo().Get(), static_cast<TSLEngItem>(item));
}

// Not tied to the gate: the engine raises this from the connection library's thread, so it can
// arrive in any state.
void CTSLEngine::DeviceNotify(int val) { eventSource.FireDeviceNotify(static_cast<DevNotifyOpt>(val)); }

void CTSLEngine::ProgressResp(long total, long current, int item) {
  eventSource.FireProgressResp(static_cast<LONG>(total), static_cast<LONG>(current), static_cast<TSLEngItem>(item));
}

void CTSLEngine::QueryMemoryResp(int query, int found, int parent) {
  eventSource.FireQueryMemoryResp(static_cast<TSLEngItem>(query), static_cast<TSLEngItem>(found),
                                  static_cast<TSLEngItem>(parent));
}

void CTSLEngine::QuerySupportResp(int query, int found, int parent) {
  eventSource.FireQuerySupportResp(static_cast<TSLEngItem>(query), static_cast<TSLEngItem>(found),
                                   static_cast<TSLEngItem>(parent));
}

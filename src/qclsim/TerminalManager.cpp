#include "qclsim/TerminalManager.h"

#include <cstdio>

#include "platform/errorinfo.h"
#include "platform/oledate.h"
#include "qclsim/OperationTable.h"
#include "qclsim/Terminal.h"

namespace tsl::qclsim {

namespace {
// The names are the same strings the methods below pass to Enter, so a renamed operation has to
// change in both places.
const COperationTable kOperations{
    "TerminalManager.StartNotifications",
    "TerminalManager.StopNotifications",
    "TerminalManager.GetCurrentTerminal",
    "TerminalManager.GetDateTime",
    "TerminalManager.SetDateTime",
};
}  // namespace

namespace {

// A control failure: the HRESULT, with the message as the thread's error object.
HRESULT Report(const CSimError& error) {
  // The error object is an extra: when it cannot be created, the caller still gets the HRESULT.
  tsl::com::ComPtr<ICreateErrorInfo> info;
  if (SUCCEEDED(CreateErrorInfo(&info))) {
    info->SetSource(u"QuendaCL.TerminalManager");
    info->SetDescription(Utf8ToUtf16(error.what()).c_str());
    SetErrorInfo(0, info.As<IErrorInfo>().Get());
  }
  return error.Result();
}

// Runs a control action and returns its result. Only CSimError and std::bad_alloc become results
// here; an exception of another type passes through to the caller.
template <class Action>
HRESULT Control(Action action) {
  try {
    return action();
  } catch (const CSimError& e) {
    return Report(e);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

CTerminalManager::CTerminalManager() = default;

// The model was given a plain pointer to this object, so it has to be withdrawn before the object
// is gone. Stop does nothing when notifications were never started.
CTerminalManager::~CTerminalManager() { Stop(); }

HRESULT CTerminalManager::StartNotifications() {
  CCall call = Enter("TerminalManager.StartNotifications", Needs::Nothing);
  if (call.Failed()) return call.Result();
  if (started_) return S_FALSE;
  // Set before the model is asked and left set when it throws, so a second start answers S_FALSE
  // and a later stop still reaches the model.
  started_ = true;
  try {
    call.Model().StartNotifications(this);
  } catch (const CSimError& e) {
    // The engine does not look at this result, so the reason no phone came is told here too.
    std::fprintf(stderr, "qclsim: %s\n", e.what());
    return Report(e);
  }
  return S_OK;
}

HRESULT CTerminalManager::StopNotifications() {
  {
    // The inner block ends the call before Stop runs, because Stop must wait without the model
    // lock.
    CCall call = Enter("TerminalManager.StopNotifications", Needs::Nothing);
    if (call.Failed()) return call.Result();
    if (!started_) return S_FALSE;
  }
  Stop();
  return S_OK;
}

// Without the model lock: waiting for a delivery under way must let that delivery call the phone.
void CTerminalManager::Stop() {
  CPhoneModel& model = CPhoneModel::Instance();
  {
    // The flag is tested and cleared under one lock, so of two threads stopping at once only one
    // goes on to the model; the other returns here.
    std::lock_guard lock(model.Mutex());
    if (!started_) return;
    started_ = false;
  }
  model.StopNotifications(this);
}

HRESULT CTerminalManager::GetCurrentTerminal(IQclTerminal** terminal) {
  CCall call = Enter("TerminalManager.GetCurrentTerminal");
  // The pointer is checked and cleared before the call's own failure is returned, so a failed call
  // leaves null in the caller's variable and not an old pointer.
  if (terminal == nullptr) return E_POINTER;
  *terminal = nullptr;
  if (call.Failed()) return call.Result();
  *terminal = tsl::com::MakeObject<CTerminal>().Detach();
  return S_OK;
}

HRESULT CTerminalManager::GetDateTime(DATE* value) {
  CCall call = Enter("TerminalManager.GetDateTime", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  if (value == nullptr) return E_POINTER;
  *value = call.Phone().Get<CClockSection>().Now();
  return S_OK;
}

HRESULT CTerminalManager::SetDateTime(DATE value) {
  CCall call = Enter("TerminalManager.SetDateTime", Needs::CurrentModel);
  return SetClock(call, value);
}

HRESULT CTerminalManager::EnumConnectionPoints(IEnumConnectionPoints** points) { return point_.EnumPoints(points); }

HRESULT CTerminalManager::FindConnectionPoint(REFIID iid, IConnectionPoint** point) { return point_.Find(iid, point); }

std::vector<tsl::com::ComPtr<IQclTerminalEvents>> CTerminalManager::Sinks() { return point_.Sinks(); }

HRESULT CTerminalManager::SetImagePath(const BSTR& path) {
  return Control([&] {
    CPhoneModel::Instance().SetImagePath(Utf16ToUtf8(path.str()));
    return S_OK;
  });
}

HRESULT CTerminalManager::GetImagePath(BSTR* path) {
  if (path == nullptr) return E_POINTER;
  return Control([&] {
    *path = BSTR(Utf8ToUtf16(CPhoneModel::Instance().ImagePath()));
    return S_OK;
  });
}

HRESULT CTerminalManager::Attach() {
  // S_FALSE tells that the model answered false, which is not an error; a real failure arrives as
  // a CSimError and goes through Report.
  return Control([] { return CPhoneModel::Instance().Attach() ? S_OK : S_FALSE; });
}

HRESULT CTerminalManager::Remove() {
  return Control([] { return CPhoneModel::Instance().Remove() ? S_OK : S_FALSE; });
}

HRESULT CTerminalManager::SwitchImage(const BSTR& path) {
  return Control([&] {
    CPhoneModel& model = CPhoneModel::Instance();
    // The lock spans all three steps, so no other holder of the mutex sees the phone between
    // removal and attachment. The bool results are dropped: the switch answers S_OK even if there
    // was no phone to remove. When a step throws, nothing here puts the old image back.
    std::lock_guard lock(model.Mutex());
    model.Remove();
    model.SetImagePath(Utf16ToUtf8(path.str()));
    model.Attach();
    return S_OK;
  });
}

HRESULT CTerminalManager::Flush() {
  return Control([] {
    CPhoneModel::Instance().Flush();
    return S_OK;
  });
}

HRESULT CTerminalManager::WaitForNotifications() {
  // No model lock is taken, for the same reason as in Stop: a delivery under way may need it to
  // call the phone, and this wait would then never end.
  CPhoneModel::Instance().Notifier().WaitIdle();
  return S_OK;
}

HRESULT CTerminalManager::SetFault(const BSTR& operation, LONG count, HRESULT hr, LONG adapterError) {
  // A count other than 0 needs a failing hr, since a fault has to give a failure: count 1 with
  // S_OK is refused, while count 0 with S_OK passes. QCLSIM_ALWAYS is the lowest count accepted.
  if (operation.Empty() || count < QCLSIM_ALWAYS || (count != 0 && SUCCEEDED(hr))) return E_INVALIDARG;
  CPhoneModel& model = CPhoneModel::Instance();
  std::lock_guard lock(model.Mutex());
  model.ControlFaults().SetFault(Utf16ToUtf8(operation.str()), Fault{hr, adapterError, count});
  return S_OK;
}

HRESULT CTerminalManager::SetDelay(const BSTR& operation, LONG milliseconds) {
  if (operation.Empty() || milliseconds < 0) return E_INVALIDARG;
  CPhoneModel& model = CPhoneModel::Instance();
  std::lock_guard lock(model.Mutex());
  model.ControlFaults().SetDelay(Utf16ToUtf8(operation.str()), milliseconds);
  return S_OK;
}

HRESULT CTerminalManager::ClearFaults() {
  CPhoneModel& model = CPhoneModel::Instance();
  std::lock_guard lock(model.Mutex());
  model.ClearFaults();
  return S_OK;
}

HRESULT CTerminalManager::GetCallCount(const BSTR& operation, LONG* count) {
  if (count == nullptr) return E_POINTER;
  CPhoneModel& model = CPhoneModel::Instance();
  std::lock_guard lock(model.Mutex());
  *count = model.CallCount(Utf16ToUtf8(operation.str()));
  return S_OK;
}

HRESULT CTerminalManager::GetNetworkType(LONG* networkType) {
  if (networkType == nullptr) return E_POINTER;
  CPhoneModel& model = CPhoneModel::Instance();
  std::lock_guard lock(model.Mutex());
  // Checked under the same lock as the read below, so the phone cannot be taken away by another
  // holder of the mutex in between.
  if (!model.Attached()) return E_FAIL;
  *networkType = model.State().Get<CConnectionSection>().networkType;
  return S_OK;
}

HRESULT CTerminalManager::GetOperationCount(LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = static_cast<LONG>(COperationTable::All().size());
  return S_OK;
}

HRESULT CTerminalManager::GetOperation(LONG index, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  const std::vector<std::string>& all = COperationTable::All();
  // Indexes run from 0 to one less than GetOperationCount tells: with 5 names, 4 is the last and 5
  // is refused. The sign is tested before the cast to an unsigned type.
  if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return E_INVALIDARG;
  *name = BSTR(Utf8ToUtf16(all[static_cast<std::size_t>(index)]));
  return S_OK;
}

HRESULT CTerminalManager::HoldImageLock(const BSTR& path) {
  if (path.Empty()) return E_INVALIDARG;
  // Runs inside Control so that a CSimError from taking the lock reaches the caller as a result
  // with its message.
  return Control([&] {
    CPhoneModel::Instance().HoldImageLock(Utf16ToUtf8(path.str()));
    return S_OK;
  });
}

HRESULT CTerminalManager::ReleaseImageLock(const BSTR& path) {
  if (path.Empty()) return E_INVALIDARG;
  CPhoneModel::Instance().ReleaseImageLock(Utf16ToUtf8(path.str()));
  return S_OK;
}

}  // namespace tsl::qclsim

// What every object of the simulated phone shares: its place in the module's lock count and
// in the phone's per-thread object count, the adapter error of its last failed call, and
// Enter, with which every method begins.
#pragma once

#include <chrono>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/module.h"
#include "platform/oledate.h"
#include "platform/unknown.h"
#include "qclsim/OperationTable.h"
#include "qclsim/PhoneModel.h"
#include "qclsim/QclSimControl.h"

namespace tsl::qclsim {

// What a call needs of the phone besides passing its faults.
enum class Needs {
  Nothing,       // works without a phone (notifications, GetAdapterError)
  Phone,         // any attached phone
  CurrentModel,  // an attached phone of the current generation
  LegacyModel,   // an attached first-generation phone
};

// One call on the phone: counts it, waits its delay (without the lock), then holds the model
// lock and applies the first fault due. Result() is the call's outcome so far.
class CCall {
 public:
  CCall(std::string_view operation, Needs needs, LONG& lastAdapterError)
      : model_(CPhoneModel::Instance()), lock_(model_.Mutex()), lastAdapterError_(lastAdapterError) {
    if (needs != Needs::Nothing) ForgetSaveError();  // GetAdapterError keeps it for the failure it explains
    model_.CountCall(operation);
    if (const LONG delay = model_.HasDelays() ? model_.DelayOf(operation) : 0; delay > 0) {
      lock_.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      lock_.lock();
    }
    if (const auto fault = model_.HasFaults() ? model_.TakeFault(operation) : std::nullopt) {
      Fail(fault->adapterError, fault->hr);
    } else if (needs != Needs::Nothing && !model_.Attached()) {
      Fail(QCLSIM_ERROR_NO_PHONE);
    } else if ((needs == Needs::CurrentModel && Phone().Get<CIdentitySection>().legacy) ||
               (needs == Needs::LegacyModel && !Phone().Get<CIdentitySection>().legacy)) {
      Fail(QCLSIM_ERROR_NOT_SUPPORTED);
    }
  }
  CCall(const CCall&) = delete;
  CCall& operator=(const CCall&) = delete;

  HRESULT Result() const { return hr_; }
  bool Failed() const { return FAILED(hr_); }
  PhoneState& Phone() { return model_.State(); }
  CPhoneModel& Model() { return model_; }
  // The work changed the phone (see CPhoneModel::Changed); the call's result, which is a failure
  // with the reason as the thread's error object when the phone could not keep the change.
  HRESULT Changed(bool now = false) {
    try {
      model_.Changed(now);
    } catch (const CSaveError& e) {
      ReportSaveError(e);
      return Fail(e.AdapterError(), e.Result());
    }
    return S_OK;
  }
  HRESULT Fail(LONG adapterError, HRESULT hr = E_FAIL) {
    lastAdapterError_ = adapterError;
    return hr_ = hr;
  }

 private:
  CPhoneModel& model_;
  std::unique_lock<std::recursive_mutex> lock_;
  LONG& lastAdapterError_;
  HRESULT hr_ = S_OK;
};

// The end of a call with one out value: the call's failure, or the value `make` gives.
template <class T, class Make>
HRESULT Answer(CCall& call, T* out, Make make) {
  if (call.Failed()) return call.Result();
  if (out == nullptr) return E_POINTER;
  *out = make();
  return S_OK;
}

// The body of both generations' clock set. A clock set is a piece of work of its own: saved at
// once, and taken back when the phone cannot keep it.
inline HRESULT SetClock(CCall& call, DATE value) {
  if (call.Failed()) return call.Result();
  if (!tsl::platform::IsValidDate(value)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  CClockSection& clock = call.Phone().Get<CClockSection>();
  const CClockSection before = clock;
  clock.Set(value);
  const HRESULT hr = call.Changed(true);
  if (FAILED(hr)) clock = before;
  return hr;
}

// Clears an out object pointer; false when there is none to clear.
template <class I>
bool ClearOut(I** out) {
  if (out == nullptr) return false;
  *out = nullptr;
  return true;
}

template <class... Interfaces>
class CSimObject : public tsl::com::Object<Interfaces...> {
 protected:
  CSimObject() { CPhoneModel::Instance().ObjectCreated(creator_); }
  ~CSimObject() override { CPhoneModel::Instance().ObjectDestroyed(creator_); }

  CCall Enter(std::string_view operation, Needs needs = Needs::Phone) {
    return CCall(operation, needs, lastAdapterError_);
  }
  // The body of every interface's GetAdapterError.
  HRESULT AdapterError(std::string_view operation, LONG* error) {
    CCall call(operation, Needs::Nothing, lastAdapterError_);
    if (call.Failed()) return call.Result();
    if (error == nullptr) return E_POINTER;
    *error = lastAdapterError_;
    return S_OK;
  }

 private:
  tsl::com::ModuleLockHolder moduleLock_;
  std::thread::id creator_ = std::this_thread::get_id();
  LONG lastAdapterError_ = 0;  // guarded by the model lock
};

}  // namespace tsl::qclsim

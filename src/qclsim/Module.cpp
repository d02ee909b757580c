// The entry points of libqclsim.so and the classes it serves.
#include <array>

#include "platform/module.h"
#include "qcl/QclServices.h"
#include "qclsim/IdentityService.h"
#include "qclsim/PhoneService.h"
#include "qclsim/PhonebookService.h"
#include "qclsim/TerminalManager.h"

#define QCLSIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using tsl::com::ClassFactory;
using tsl::com::ClassRegistration;
using tsl::com::ComPtr;

struct ServedClass {
  QclSlot slot;
  const char* progId;  // registered beside the class identifier, when set
  ComPtr<IClassFactory> (*factory)();
};

template <class T>
ComPtr<IClassFactory> FactoryOf() {
  return tsl::com::MakeObject<ClassFactory<T>>();
}

constexpr std::array<ServedClass, 4> kServed = {{
    {QclSlot::IdentityService, nullptr, &FactoryOf<tsl::qclsim::CIdentityService>},
    {QclSlot::PhoneService, nullptr, &FactoryOf<tsl::qclsim::CPhoneService>},
    {QclSlot::PhonebookService, nullptr, &FactoryOf<tsl::qclsim::CPhonebookService>},
    {QclSlot::TerminalManager, kQclSimTerminalManagerProgId, &FactoryOf<tsl::qclsim::CTerminalManager>},
}};

ClassRegistration RegistrationOf(const ServedClass& served) {
  const QclServiceInfo& info = QclService(served.slot);
  ClassRegistration r;
  r.clsid = info.clsid;
  r.description = std::string("Simulated phone: ") + info.name;
  const char* progId = info.progId != nullptr ? info.progId : served.progId;
  if (progId != nullptr) {
    r.progId = std::string(progId) + ".1";
    r.versionIndependentProgId = progId;
  }
  r.modulePath = tsl::com::ThisModulePath();
  return r;
}

}  // namespace

QCLSIM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  for (const ServedClass& served : kServed) {
    if (QclService(served.slot).clsid == clsid) {
      try {
        return served.factory()->QueryInterface(iid, out);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

QCLSIM_EXPORT HRESULT DllCanUnloadNow() { return tsl::com::ModuleCanUnloadNow(); }

QCLSIM_EXPORT HRESULT DllRegisterServer() {
  for (const ServedClass& served : kServed) {
    if (const HRESULT hr = tsl::com::RegisterServerClass(RegistrationOf(served)); FAILED(hr)) return hr;
  }
  return S_OK;
}

QCLSIM_EXPORT HRESULT DllUnregisterServer() {
  HRESULT result = S_OK;
  for (const ServedClass& served : kServed) {
    if (const HRESULT hr = tsl::com::UnregisterServerClass(RegistrationOf(served)); FAILED(hr)) result = hr;
  }
  return result;
}

// Server plumbing for a module (a shared library that serves classes): its lock count, a
// class factory, its registration in HKEY_CLASSES_ROOT and its own path.
#pragma once

#include <atomic>
#include <concepts>
#include <string>

#include "platform/com.h"
#include "platform/guid.h"
#include "platform/unknown.h"

// The four entry points a server module exports, declared here so that each module's
// definitions are checked against what CoGetClassObject looks up.
extern "C" {
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT DllCanUnloadNow();
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}

namespace tsl::com {

// What a module writes for one class:
//   HKCR\CLSID\{clsid} = description, with ProgID, VersionIndependentProgID,
//     InprocServer32 = modulePath (value ThreadingModel) and TypeLib (when typeLib is set);
//   HKCR\<progId> = description, with CLSID;
//   HKCR\<versionIndependentProgId> = description, with CLSID and CurVer = progId.
// An empty ProgID is not written.
struct ClassRegistration {
  CLSID clsid = GUID_NULL;
  std::string description;
  std::string progId;
  std::string versionIndependentProgId;
  std::string modulePath;
  std::string threadingModel = "Both";
  GUID typeLib = GUID_NULL;
};

// Results are S_OK or the HRESULT of the first failed registry call.
HRESULT RegisterServerClass(const ClassRegistration& registration);
// Removes the class key and both ProgID keys (never HKCR\CLSID itself); what is missing
// already is no failure.
HRESULT UnregisterServerClass(const ClassRegistration& registration);

// The full path of the loaded module (shared library or program) that holds `address`; empty
// when none does.
std::string ModulePathOf(const void* address);

}  // namespace tsl::com

// Everything below belongs to the module that includes it. Each shared library has its own
// lock count, so these have hidden visibility: with default visibility the dynamic linker
// would merge the inline functions and their static count across every library of the
// process, and one module's live objects would keep every other module loaded (or let one be
// unloaded under another's objects).
#pragma GCC visibility push(hidden)

namespace tsl::com {

inline std::atomic<long>& ModuleLockCountRef() {
  static std::atomic<long> count{0};
  return count;
}

inline void ModuleLock() { ModuleLockCountRef().fetch_add(1, std::memory_order_relaxed); }
inline void ModuleUnlock() { ModuleLockCountRef().fetch_sub(1, std::memory_order_acq_rel); }
inline long ModuleLockCount() { return ModuleLockCountRef().load(std::memory_order_acquire); }

// DllCanUnloadNow's answer: S_OK once no object and no lock keeps the module.
inline HRESULT ModuleCanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }

// A member that keeps the module locked for the life of the object that holds it.
class ModuleLockHolder {
 public:
  ModuleLockHolder() noexcept { ModuleLock(); }
  ModuleLockHolder(const ModuleLockHolder&) noexcept { ModuleLock(); }
  ModuleLockHolder& operator=(const ModuleLockHolder&) noexcept = default;
  ~ModuleLockHolder() { ModuleUnlock(); }
};

// The full path of the module that includes this header.
inline std::string ThisModulePath() {
  static const char marker = 0;
  return ModulePathOf(&marker);
}

// The factory of a class T (default-constructible, deriving from Object<...>). It refuses
// aggregation, counts LockServer as module locks, and calls a public `HRESULT
// FinalConstruct()` of T, when T has one, once the new object holds its first reference; a
// failure there, or any exception while creating, destroys the object again.
template <class T>
class ClassFactory final : public Object<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    try {
      const ComPtr<T> object = MakeObject<T>();
      if constexpr (requires(T& t) { { t.FinalConstruct() } -> std::same_as<HRESULT>; }) {
        if (const HRESULT hr = object->FinalConstruct(); FAILED(hr)) return hr;
      }
      return object->QueryInterface(iid, out);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT LockServer(BOOL lock) override {
    lock ? ModuleLock() : ModuleUnlock();
    return S_OK;
  }
};

}  // namespace tsl::com

#pragma GCC visibility pop

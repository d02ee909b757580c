// Object creation: class factories, creation by CLSID and ProgID, the in-process class table,
// the libraries of in-process servers, apartments, the running state, the free-threaded
// marshaler and task memory.
//
// A class is found first in the in-process class table (CoRegisterClassObject), then in the
// registry: HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 holds the full path of a shared
// library that exports DllGetClassObject. A library is loaded once and stays loaded until
// CoFreeUnusedLibraries finds that its DllCanUnloadNow allows unloading. All of it is
// thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/bstr.h"
#include "platform/comerror.h"
#include "platform/guid.h"
#include "platform/unknown.h"

struct IClassFactory : IUnknown {
  // A factory that cannot aggregate refuses a non-null outer with CLASS_E_NOAGGREGATION.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  // Keeps the server's module loaded while locked (TRUE) and lets it go (FALSE).
  virtual HRESULT LockServer(BOOL lock) = 0;
};
TSL_INTERFACE_ID(IClassFactory, "{00000001-0000-0000-C000-000000000046}")

struct IBindCtx;  // never defined: bind contexts are not used here, only passed as null

// An object that must be put into its running state before use (OleRun).
struct IRunnableObject : IUnknown {
  virtual HRESULT GetRunningClass(CLSID* clsid) = 0;
  virtual HRESULT Run(IBindCtx* bindContext) = 0;
  virtual BOOL IsRunning() = 0;
  virtual HRESULT LockRunning(BOOL lock, BOOL lastUnlockCloses) = 0;
  virtual HRESULT SetContainedObject(BOOL contained) = 0;
};
TSL_INTERFACE_ID(IRunnableObject, "{00000126-0000-0000-C000-000000000046}")

// Interface pointers never cross a process or an apartment here, so marshaling has no
// operations: answering IMarshal is how an object says that it is free-threaded.
struct IMarshal : IUnknown {};
TSL_INTERFACE_ID(IMarshal, "{00000003-0000-0000-C000-000000000046}")

// Class contexts.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Flags of CoRegisterClassObject: a single-use factory is handed out once, then no more.
inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;
inline constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

// Apartment models of CoInitializeEx.
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// Per-thread initialisation counts. Creation works without them; they are kept so that code
// written for the platform pairs its calls as there: the first call of a thread gives S_OK,
// later ones S_FALSE, a call asking for another model than the thread's RPC_E_CHANGED_MODE
// (and does not count).
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);  // an apartment-threaded CoInitializeEx
void OleUninitialize();

// Asks the class's factory for `iid`. serverInfo must be null (no remote servers).
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, void* serverInfo, REFIID iid, void** out);

// Creates an object of the class through its factory and asks it for `iid`.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID iid, void** out);

// Adds a factory to the in-process class table; *cookie identifies the entry. The table holds
// a reference to the factory until CoRevokeClassObject(cookie).
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsContext, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// Unloads every server library whose DllCanUnloadNow answers S_OK. Call it only while no
// other thread may be inside a call into a server (creating or releasing its objects): the
// library's code is unmapped at once, not after a grace period.
void CoFreeUnusedLibraries();

// HKEY_CLASSES_ROOT\<progId>\CLSID, following <progId>\CurVer once when that is present.
// An unknown ProgID gives CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid);
HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid);

// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID; REGDB_E_CLASSNOTREG when the class has none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, BSTR* progId);
HRESULT ProgIDFromCLSID(REFCLSID clsid, std::string* progId);

// Puts an object into its running state: IRunnableObject::Run when it has it, else nothing.
HRESULT OleRun(IUnknown* object);

// Creates the free-threaded marshaler, aggregated by `outer` (its controlling unknown; null
// makes it stand alone). *inner receives the marshaler's own IUnknown, which the outer object
// keeps for its life and asks for IMarshal; that IMarshal speaks for the outer object.
HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** inner);

void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* memory);

namespace tsl::com {

// The way services are created: an object of the class with every class context allowed,
// asked for IUnknown, put into its running state (OleRun), then asked for `iid`.
HRESULT CreateRunning(REFCLSID clsid, REFIID iid, void** out);

// The class named by "{clsid}" or by a ProgID.
HRESULT ClassFromName(std::string_view name, CLSID* clsid);

// CreateRunning for an interface type, throwing _com_error on failure (E_NOINTERFACE too).
template <Interface T>
ComPtr<T> CreateInstance(REFCLSID clsid) {
  void* raw = nullptr;
  if (const HRESULT hr = CreateRunning(clsid, InterfaceId<T>, &raw); FAILED(hr)) _com_issue_error(hr);
  ComPtr<T> object;
  object.Attach(static_cast<T*>(raw));
  return object;
}

template <Interface T>
ComPtr<T> CreateInstance(std::string_view classNameOrProgId) {
  CLSID clsid;
  if (const HRESULT hr = ClassFromName(classNameOrProgId, &clsid); FAILED(hr)) _com_issue_error(hr);
  return CreateInstance<T>(clsid);
}

}  // namespace tsl::com

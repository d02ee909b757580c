/*
 * Provides COM services within one process on top of the registry and dlopen. Object creation asks
 * CoGetClassObject for a factory, which looks in the table of registered classes first and then
 * loads the library named under the class's InprocServer32 key. The class table and the library
 * table are shared by all threads, each behind its own mutex, while the apartment count belongs to
 * the thread. Registering and revoking maintain the first table; CoFreeUnusedLibraries removes
 * from the second the libraries that agree to be unloaded.
 */
#include "platform/com.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace {

using tsl::com::ComPtr;

// ---- registry look-ups -------------------------------------------------------------------

// The default value of HKEY_CLASSES_ROOT\<subKey>: nothing when the key or the value is
// missing, REGDB_E_READREGDB when the registry cannot be read.
HRESULT ReadClassesText(const std::string& subKey, std::optional<std::string>* text) {
  text->reset();
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  if (rc != ERROR_SUCCESS) return REGDB_E_READREGDB;
  std::string value;
  DWORD type = REG_NONE;
  DWORD size = 0;
  // Without a data pointer the query only delivers the size.
  rc = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
  // The value may grow between asking its size and reading it; ask again then.
  while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    value.resize(size);
    // On ERROR_MORE_DATA the size holds what is needed now, and the next round resizes to it.
    rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    if (rc == ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  if (rc != ERROR_SUCCESS) return REGDB_E_READREGDB;
  // A value that is not text is treated like a missing one, not as a registry failure.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return S_OK;
  // The value may have shrunk since its size was asked. Stored terminators are dropped too, as
  // they would otherwise count as characters, for instance when a GUID is parsed from the text.
  value.resize(size);
  while (!value.empty() && value.back() == '\0') value.pop_back();
  *text = std::move(value);
  return S_OK;
}

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + tsl::com::GuidToString(clsid); }

// ---- the in-process class table ----------------------------------------------------------

struct ClassEntry {
  CLSID clsid;
  // Null once a single-use class has been handed out; the entry itself stays until it is revoked.
  ComPtr<IUnknown> factory;
  // A bit mask: a look-up matches when it shares at least one context bit with it.
  DWORD clsContext;
  bool singleUse;
};

struct ClassTable {
  std::mutex mutex;
  std::map<DWORD, ClassEntry> entries;  // by cookie: the earliest registration of a class wins
  DWORD nextCookie = 1;
};

// The tables live as long as the process and are never destroyed: at exit, libraries'
// destructors may still revoke classes or release objects after our statics would be gone.
ClassTable& Classes() {
  static ClassTable& table = *new ClassTable;
  return table;
}

// The result carries its own reference, so the factory outlives the lock even if another thread
// revokes the class right afterwards.
ComPtr<IUnknown> FindRegisteredClass(REFCLSID clsid, DWORD clsContext) {
  ClassTable& table = Classes();
  std::lock_guard lock(table.mutex);
  for (auto& [cookie, entry] : table.entries) {
    if (entry.clsid != clsid || (entry.clsContext & clsContext) == 0 || !entry.factory) continue;
    // Copied before the reset below, which could otherwise release the last reference.
    ComPtr<IUnknown> factory = entry.factory;
    // A single-use class stays revocable by its cookie but is never handed out again.
    if (entry.singleUse) entry.factory.Reset();
    return factory;
  }
  return nullptr;
}

// ---- server libraries --------------------------------------------------------------------

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();

struct Libraries {
  // Recursive: loading a library runs its initialisers, and a server's DllGetClassObject may
  // itself create objects, both on the same thread.
  std::recursive_mutex mutex;
  std::map<std::string, void*> handles;  // by path
};

Libraries& LoadedLibraries() {
  static Libraries& libraries = *new Libraries;
  return libraries;
}

HRESULT GetClassObjectFromLibrary(const std::string& path, REFCLSID clsid, REFIID iid, void** out) {
  Libraries& libraries = LoadedLibraries();
  std::lock_guard lock(libraries.mutex);
  // For a new path this inserts a null slot, which dlopen fills in place; both failure branches
  // erase it again so that no dead slot remains. The reference survives nested loads of other
  // libraries, because inserting into a std::map does not move its elements.
  void*& handle = libraries.handles[path];
  if (handle == nullptr) {
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a later call.
    // RTLD_LOCAL keeps one server's symbols out of the resolution of others, which matters as they
    // all export the same entry points.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      libraries.handles.erase(path);
      return CO_E_DLLNOTFOUND;
    }
  }
  auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  if (getClassObject == nullptr) {
    dlclose(handle);
    libraries.handles.erase(path);
    return CO_E_ERRORINDLL;
  }
  // Called with the lock still held, so CoFreeUnusedLibraries on another thread cannot unload the
  // library during the call.
  return getClassObject(clsid, iid, out);
}

// ---- apartments --------------------------------------------------------------------------

struct Apartment {
  int count = 0;
  DWORD model = COINIT_MULTITHREADED;
};
thread_local Apartment apartment;

// ---- the free-threaded marshaler ---------------------------------------------------------

// Aggregation: the IMarshal part speaks for the controlling unknown (the outer object, or
// the marshaler itself when it stands alone), while the inner IUnknown counts the
// marshaler's own life, which belongs to whoever holds the inner pointer.
class FreeThreadedMarshaler final : public IMarshal {
 public:
  // Without an outer object the controlling unknown is inner_ itself, so references taken through
  // IMarshal and through the inner pointer share one count.
  explicit FreeThreadedMarshaler(IUnknown* outer) : inner_(*this), controlling_(outer ? outer : &inner_) {}

  HRESULT QueryInterface(REFIID iid, void** out) override { return controlling_->QueryInterface(iid, out); }
  ULONG AddRef() override { return controlling_->AddRef(); }
  ULONG Release() override { return controlling_->Release(); }

  IUnknown* Inner() { return &inner_; }

 private:
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(FreeThreadedMarshaler& owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
      if (out == nullptr) return E_POINTER;
      if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(this);
      } else if (iid == IID_IMarshal) {
        *out = static_cast<IMarshal*>(&owner_);
      } else {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      // The count taken depends on the pointer handed out: IUnknown counts on this object, while
      // IMarshal forwards to the controlling unknown and so counts on the outer object.
      static_cast<IUnknown*>(*out)->AddRef();
      return S_OK;
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
      const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
      // Deleting the owner destroys this member as well, so only the local `left` may be used
      // afterwards. The acquire-release decrement makes other threads' earlier writes visible
      // before the deletion.
      if (left == 0) delete &owner_;
      return left;
    }

   private:
    FreeThreadedMarshaler& owner_;
    // Starts at 1 for the reference that CoCreateFreeThreadedMarshaler gives its caller.
    std::atomic<ULONG> refs_{1};
  };

  InnerUnknown inner_;
  IUnknown* controlling_;  // not a counted reference: the outer object owns the marshaler
};

}  // namespace

// ---- apartments ----------------------------------------------------------------------------

HRESULT CoInitializeEx(void*, DWORD coInit) {
  // COINIT_MULTITHREADED is zero, so this one bit tells the two models apart; other flags are
  // ignored.
  const DWORD model = coInit & COINIT_APARTMENTTHREADED;
  // A refused call is not counted and must not be balanced. Two apartment-threaded calls followed
  // by a multithreaded one return S_OK, S_FALSE and RPC_E_CHANGED_MODE; after two CoUninitialize
  // calls the thread may choose either model.
  if (apartment.count > 0 && apartment.model != model) return RPC_E_CHANGED_MODE;
  apartment.model = model;
  return apartment.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // A surplus call is ignored, so the count never drops below zero.
  if (apartment.count > 0) --apartment.count;
}

HRESULT OleInitialize(void*) { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

void OleUninitialize() { CoUninitialize(); }

// ---- creation ------------------------------------------------------------------------------

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, void* serverInfo, REFIID iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (serverInfo != nullptr || (clsContext & CLSCTX_ALL) == 0) return E_INVALIDARG;
  // Registered classes take precedence over a library registered for the same class.
  if (const ComPtr<IUnknown> factory = FindRegisteredClass(clsid, clsContext)) {
    return factory->QueryInterface(iid, out);
  }
  // Beyond the table a class can only come from a library in this process, so without the
  // in-process bit the registry is not consulted.
  if ((clsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  std::optional<std::string> path;
  if (const HRESULT hr = ReadClassesText(ClassKey(clsid) + "\\InprocServer32", &path); FAILED(hr)) return hr;
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  return GetClassObjectFromLibrary(*path, clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  void* raw = nullptr;
  HRESULT hr = CoGetClassObject(clsid, clsContext, nullptr, IID_IClassFactory, &raw);
  if (FAILED(hr)) return hr;
  ComPtr<IClassFactory> factory;
  // Attach takes over the reference CoGetClassObject returned; a plain copy would add a second one
  // and leak the factory.
  factory.Attach(static_cast<IClassFactory*>(raw));
  hr = factory->CreateInstance(outer, iid, out);
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsContext, DWORD flags, DWORD* cookie) {
  if (cookie == nullptr) return E_INVALIDARG;
  *cookie = 0;
  if (factory == nullptr || (clsContext & CLSCTX_ALL) == 0) return E_INVALIDARG;
  // Cookies start at 1, so the 0 written above marks a failed registration. As they rise, the
  // map's cookie order is also the order of registration.
  ClassTable& table = Classes();
  std::lock_guard lock(table.mutex);
  *cookie = table.nextCookie++;
  table.entries.emplace(*cookie, ClassEntry{clsid, ComPtr<IUnknown>(factory), clsContext, flags == REGCLS_SINGLEUSE});
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  ComPtr<IUnknown> factory;  // released after the lock, in case its end calls back here
  ClassTable& table = Classes();
  std::lock_guard lock(table.mutex);
  const auto it = table.entries.find(cookie);
  if (it == table.entries.end()) return CO_E_OBJNOTREG;
  // Empty for a single-use class that was already handed out; revoking it still succeeds.
  factory = std::move(it->second.factory);
  table.entries.erase(it);
  return S_OK;
}

void CoFreeUnusedLibraries() {
  std::vector<void*> unload;
  {
    Libraries& libraries = LoadedLibraries();
    std::lock_guard lock(libraries.mutex);
    for (auto it = libraries.handles.begin(); it != libraries.handles.end();) {
      // A library that does not export DllCanUnloadNow stays loaded.
      auto canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(it->second, "DllCanUnloadNow"));
      if (canUnloadNow != nullptr && canUnloadNow() == S_OK) {
        unload.push_back(it->second);
        // Erased under the lock, so no later look-up meets a handle that is about to be closed. If
        // the path is loaded again before the dlclose below, dlopen counts a reference of its own.
        it = libraries.handles.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Outside the lock: a library's finalisers may call back into the platform.
  for (void* handle : unload) dlclose(handle);
}

// ---- ProgIDs -------------------------------------------------------------------------------

HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid) {
  if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
  *clsid = GUID_NULL;
  if (*progId == '\0') return CO_E_CLASSSTRING;
  auto classOf = [](const std::string& name, std::optional<std::string>* text) {
    return ReadClassesText(name + "\\CLSID", text);
  };
  std::optional<std::string> text;
  std::optional<std::string> current;
  if (const HRESULT hr = ReadClassesText(std::string(progId) + "\\CurVer", &current); FAILED(hr)) return hr;
  // CurVer names the current version of a ProgID, and that version's class is preferred. If
  // App.Doc points to App.Doc.2, the CLSID of App.Doc.2 is read first, and that of App.Doc only
  // when the former is missing. The redirection is followed once, not as a chain.
  if (current && !current->empty()) {
    if (const HRESULT hr = classOf(*current, &text); FAILED(hr)) return hr;
  }
  if (!text) {
    if (const HRESULT hr = classOf(progId, &text); FAILED(hr)) return hr;
  }
  if (!text) return CO_E_CLASSSTRING;
  // Text that is no GUID gives the same error as a missing CLSID, and *clsid stays GUID_NULL.
  const std::optional<GUID> parsed = tsl::com::ParseGuid(*text);
  if (!parsed) return CO_E_CLASSSTRING;
  *clsid = *parsed;
  return S_OK;
}

HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid) {
  if (progId == nullptr) return E_INVALIDARG;
  // The temporary UTF-8 text lives until the call returns; a null clsid is caught by the narrow
  // overload.
  return CLSIDFromProgID(Utf16ToUtf8(progId).c_str(), clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, std::string* progId) {
  if (progId == nullptr) return E_INVALIDARG;
  progId->clear();
  std::optional<std::string> text;
  if (const HRESULT hr = ReadClassesText(ClassKey(clsid) + "\\ProgID", &text); FAILED(hr)) return hr;
  if (!text || text->empty()) return REGDB_E_CLASSNOTREG;
  *progId = std::move(*text);
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, BSTR* progId) {
  if (progId == nullptr) return E_INVALIDARG;
  std::string narrow;
  // The BSTR is assigned on failure too, as null, so the caller never keeps an old name.
  const HRESULT hr = ProgIDFromCLSID(clsid, &narrow);
  *progId = SUCCEEDED(hr) ? BSTR(Utf8ToUtf16(narrow)) : BSTR();
  return hr;
}

// ---- running state, marshaler, memory ----------------------------------------------------

HRESULT OleRun(IUnknown* object) {
  if (object == nullptr) return E_INVALIDARG;
  // An object without IRunnableObject has no separate running state and counts as running.
  const auto runnable = ComPtr<IUnknown>(object).As<IRunnableObject>();
  return runnable ? runnable->Run(nullptr) : S_OK;
}

HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** inner) {
  if (inner == nullptr) return E_INVALIDARG;
  // An allocation failure is turned into an HRESULT, since exceptions must not cross a COM call.
  try {
    *inner = (new FreeThreadedMarshaler(outer))->Inner();
  } catch (const std::bad_alloc&) {
    *inner = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Memory from here must be returned through CoTaskMemFree, its malloc and free counterpart, not
// with delete.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size); }

void CoTaskMemFree(void* memory) { std::free(memory); }

// ---- helpers -------------------------------------------------------------------------------

namespace tsl::com {

HRESULT CreateRunning(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  void* raw = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &raw);
  if (FAILED(hr)) return hr;
  // Owns the object from here on, so a failed run or a refused interface releases it.
  ComPtr<IUnknown> object;
  object.Attach(static_cast<IUnknown*>(raw));
  // The requested interface is only asked for after this, so callers never receive one of an
  // object that failed to run.
  if (hr = OleRun(object.Get()); FAILED(hr)) return hr;
  return object->QueryInterface(iid, out);
}

HRESULT ClassFromName(std::string_view name, CLSID* clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  // A leading brace decides: such a name is parsed as a GUID and is never looked up as a ProgID,
  // even if it is malformed.
  if (!name.empty() && name.front() == '{') {
    const std::optional<GUID> parsed = ParseGuid(name);
    *clsid = parsed.value_or(GUID_NULL);
    return parsed ? S_OK : CO_E_CLASSSTRING;
  }
  // Copied because a string_view need not end in a NUL, which the pointer overload relies on.
  return CLSIDFromProgID(std::string(name).c_str(), clsid);
}

}  // namespace tsl::com

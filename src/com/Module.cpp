// The entry points of libtsleng.so: the class factory of TSLEngine, the unload test, and the
// registration of the class, its ProgIDs and its type library.
#include <cstdio>
#include <filesystem>
#include <string>

#include "com/TSLEngine.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEngineTypeLib.h"

#define TSLENG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using tsleng::typelib::kLibrary;

tsl::com::ClassRegistration EngineRegistration() {
  tsl::com::ClassRegistration r;
  r.clsid = CLSID_TSLEngine;
  r.description = kLibrary.coclassHelpString;
  r.progId = kTSLEngineProgId;
  r.versionIndependentProgId = kTSLEngineVersionIndependentProgId;
  r.modulePath = tsl::com::ThisModulePath();
  r.threadingModel = "Both";
  r.typeLib = LIBID_QuendaTesselEngine;
  return r;
}

// HKCR\TypeLib\{LIBID}, and under it the key of this version ("1.0", in hex as the platform
// writes it).
std::string LibraryKey() { return "TypeLib\\" + tsl::com::GuidToString(*kLibrary.libid); }
std::string VersionKey() {
  char version[16];
  std::snprintf(version, sizeof version, "%x.%x", kLibrary.majorVersion, kLibrary.minorVersion);
  return LibraryKey() + "\\" + version;
}

LONG SetText(const std::string& subKey, const std::string& text) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                            nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
  return rc;
}

// What registering a type library writes: its help string, the module that carries it for
// its locale and this platform, its flags and its help directory.
HRESULT RegisterTypeLibrary(const std::string& modulePath) {
  char locale[16];
  std::snprintf(locale, sizeof locale, "%lx", static_cast<unsigned long>(kLibrary.lcid));
  const std::string version = VersionKey();
  const struct {
    std::string key;
    std::string text;
  } values[] = {
      {version, kLibrary.helpString},
      {version + "\\" + locale + "\\linux64", modulePath},
      {version + "\\FLAGS", "0"},
      {version + "\\HELPDIR", std::filesystem::path(modulePath).parent_path().string()},
  };
  for (const auto& v : values) {
    if (const LONG rc = SetText(v.key, v.text); rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  }
  return S_OK;
}

// Removes this version; the library's key goes too once no other version is left in it.
HRESULT UnregisterTypeLibrary() {
  LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, VersionKey().c_str());
  if (rc != ERROR_SUCCESS && rc != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return HRESULT_FROM_WIN32(rc);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, LibraryKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return S_OK;
  char name[64];
  DWORD size = sizeof name;
  const bool empty = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
  RegCloseKey(key);
  if (!empty) return S_OK;
  rc = RegDeleteKeyA(HKEY_CLASSES_ROOT, LibraryKey().c_str());
  return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

}  // namespace

TSLENG_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_TSLEngine) return CLASS_E_CLASSNOTAVAILABLE;
  try {
    // Made once and kept while the module is loaded; it holds no module lock of its own.
    static const tsl::com::ComPtr<IClassFactory> factory = tsl::com::MakeObject<tsl::com::ClassFactory<CTSLEngine>>();
    return factory->QueryInterface(iid, out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

TSLENG_EXPORT HRESULT DllCanUnloadNow() {
  return tsl::com::ModuleCanUnloadNow() == S_OK && !CTSLEngine::WorkersRunning() ? S_OK : S_FALSE;
}

TSLENG_EXPORT HRESULT DllRegisterServer() {
  try {
    const tsl::com::ClassRegistration registration = EngineRegistration();
    if (const HRESULT hr = tsl::com::RegisterServerClass(registration); FAILED(hr)) return hr;
    return RegisterTypeLibrary(registration.modulePath);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

TSLENG_EXPORT HRESULT DllUnregisterServer() {
  try {
    const HRESULT hr = tsl::com::UnregisterServerClass(EngineRegistration());
    const HRESULT typeLibrary = UnregisterTypeLibrary();
    return FAILED(hr) ? hr : typeLibrary;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

/*
 * Writes and removes the registry keys that make a class known, and finds the file a loaded
 * address belongs to. Registration builds the full list of values first and writes them in order
 * through SetText, stopping at the first failure, whereas removal tries each key and reports the
 * first failure at the end.
 */
#include "platform/module.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "platform/registry.h"

namespace {

// Writes the text value `name` (null: the default value) of HKCR\<subKey>, creating the key.
LONG SetText(const std::string& subKey, const char* name, const std::string& text) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                            nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // The size counts the terminating zero, which REG_SZ data includes.
  rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
  // Closed whether or not the value was written, and rc still holds the write's result.
  RegCloseKey(key);
  return rc;
}

LONG DeleteTree(const std::string& subKey) {
  const LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, subKey.c_str());
  // A missing key counts as removed, so unregistering twice succeeds.
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

}  // namespace

namespace tsl::com {

HRESULT RegisterServerClass(const ClassRegistration& r) {
  const std::string clsid = GuidToString(r.clsid);
  const std::string classKey = "CLSID\\" + clsid;
  const struct {
    std::string key;
    const char* name;
    std::string text;
    bool wanted;
  } values[] = {
      {classKey, nullptr, r.description, true},
      {classKey + "\\ProgID", nullptr, r.progId, !r.progId.empty()},
      {classKey + "\\VersionIndependentProgID", nullptr, r.versionIndependentProgId,
       !r.versionIndependentProgId.empty()},
      {classKey + "\\InprocServer32", nullptr, r.modulePath, true},
      {classKey + "\\InprocServer32", "ThreadingModel", r.threadingModel, !r.threadingModel.empty()},
      {classKey + "\\TypeLib", nullptr, GuidToString(r.typeLib), r.typeLib != GUID_NULL},
      {r.progId, nullptr, r.description, !r.progId.empty()},
      {r.progId + "\\CLSID", nullptr, clsid, !r.progId.empty()},
      {r.versionIndependentProgId, nullptr, r.description, !r.versionIndependentProgId.empty()},
      {r.versionIndependentProgId + "\\CLSID", nullptr, clsid, !r.versionIndependentProgId.empty()},
      {r.versionIndependentProgId + "\\CurVer", nullptr, r.progId,
       !r.versionIndependentProgId.empty() && !r.progId.empty()},
  };
  for (const auto& v : values) {
    // An empty ProgID still produces entries such as "\CLSID" above, so they must be dropped here
    // before any key is created.
    if (!v.wanted) continue;
    if (const LONG rc = SetText(v.key, v.name, v.text); rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  }
  return S_OK;
}

HRESULT UnregisterServerClass(const ClassRegistration& r) {
  HRESULT result = S_OK;
  for (const std::string& key : {"CLSID\\" + GuidToString(r.clsid), r.progId, r.versionIndependentProgId}) {
    // An empty subkey would name HKEY_CLASSES_ROOT itself, so it must not reach DeleteTree.
    if (key.empty()) continue;
    if (const LONG rc = DeleteTree(key); rc != ERROR_SUCCESS && SUCCEEDED(result)) result = HRESULT_FROM_WIN32(rc);
  }
  return result;
}

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  // For dladdr a result of 0 means failure, not success.
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  // If the path cannot be resolved, the loader's own name for the file is returned, which may be
  // relative.
  return realpath(info.dli_fname, resolved) != nullptr ? std::string(resolved) : std::string(info.dli_fname);
}

}  // namespace tsl::com

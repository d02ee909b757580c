/*
 * Registers the engine and simulator modules in the registry, undoes that, and picks the phone
 * image to work on. EnsureRegistered compares a stamp of the module files with the one noted at
 * the last registration, checks the registry entries themselves, and falls through to RegisterAll
 * when anything differs. Both registering and unregistering load each module and call its own
 * entry point, then write or delete the stamp as the last step. Failures are thrown as CFailure.
 * PhoneImage stands apart from the registry and may create a file on first use.
 */
#include "tslctl/Install.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

#include "platform/com.h"
#include "platform/registry.h"
#include "qclsim/QclSimControl.h"
#include "tsleng/TSLEngineIds.h"
#include "tslctl/Failure.h"
#include "tslctl/Format.h"

namespace fs = std::filesystem;

namespace tslctl {

namespace {

constexpr const char* kEngineModule = "libtsleng.so";
constexpr const char* kSimModule = "libqclsim.so";
constexpr const char* kModelTable = "models.reg";
constexpr const char* kDemoPhone = "demo.json";
constexpr const char* kSupportKey = "Software\\Quenda\\Quenda Zorvane\\Engine\\Support";
// Where the client notes what its registration was made from.
constexpr const char* kClientKey = "Software\\Tessel\\tslctl";
constexpr const char* kStampValue = "RegisteredModules";

fs::path ProgramDir() {
  std::error_code error;
  // The link leads to the running executable, so modules and data are found relative to the
  // program wherever it is started from; the current directory serves only when the link can't be
  // read.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

// Calls one entry point of a module loaded by its path.
void CallEntry(const fs::path& module, const char* entry) {
  const auto close = [](void* library) { dlclose(library); };
  // RTLD_NOW resolves function symbols here, so an unresolved one is reported as a load failure
  // rather than in the middle of the call. The library stays loaded until the function returns,
  // also when it throws.
  const std::unique_ptr<void, decltype(close)> library(dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL), close);
  if (!library) throw CFailure("cannot load " + module.string() + ": " + dlerror());
  const auto function = reinterpret_cast<HRESULT (*)()>(dlsym(library.get(), entry));
  if (function == nullptr) throw CFailure(module.string() + " has no " + entry);
  // FAILED is true only for negative codes, so S_FALSE passes as success.
  if (const HRESULT hr = function(); FAILED(hr)) {
    throw CFailure(std::string(entry) + " of " + module.string() + " failed: " + FailureWithCode(hr) +
                   RegistryCause());
  }
}

// A text value of the registry (nullptr: the key's default value), or "" when there is none.
std::string TextValue(HKEY root, const std::string& subKey, const char* valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  std::string text(16384, '\0');
  DWORD size = static_cast<DWORD>(text.size());
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  RegCloseKey(key);
  // A value of another type, such as a number, is treated like a missing one.
  if (result != ERROR_SUCCESS || type != REG_SZ) return "";
  text.resize(text.find('\0'));
  return text;
}

// The module the registry names for a class, or "" when the class is not registered.
std::string RegisteredModule(const CLSID& clsid) {
  return TextValue(HKEY_CLASSES_ROOT, "CLSID\\" + tsl::com::GuidToString(clsid) + "\\InprocServer32", nullptr);
}

// True only when the ProgID resolves and its class points to this very file. The comparison is by
// file identity, so a different spelling or a symbolic link to the same file still matches; a
// missing file or an empty path sets the error and gives false.
bool IsRegistered(const char* progId, const fs::path& module) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return false;
  std::error_code error;
  return fs::equivalent(RegisteredModule(clsid), module, error);
}

// Tests only that the key opens, not what is under it.
bool HasModelTable() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSupportKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Each module's path, size and modification time: a rebuilt or upgraded module may bring
// classes the registry does not hold yet, so a changed stamp means registering again.
std::string ModuleStamp() {
  std::string stamp;
  for (const char* name : {kEngineModule, kSimModule}) {
    const fs::path module = ModulePath(name);
    std::error_code sizeError, timeError;
    const auto size = fs::file_size(module, sizeError);
    const auto time = fs::last_write_time(module, timeError);
    // A size or time that can't be read counts as 0, so a missing module gives "path:0:0;" instead
    // of an error, and the stamp changes once the file appears.
    stamp += module.string() + ":" + std::to_string(sizeError ? 0 : size) + ":" +
             std::to_string(timeError ? 0 : static_cast<long long>(time.time_since_epoch().count())) + ";";
  }
  return stamp;
}

// The stamp the last registration noted, or "" when there is none.
std::string RegisteredStamp() { return TextValue(HKEY_LOCAL_MACHINE, kClientKey, kStampValue); }

void NoteStamp(const std::string& stamp) {
  HKEY key = nullptr;
  LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kClientKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) {
    // The size includes the terminating null, which TextValue looks for when it reads the stamp
    // back.
    result = RegSetValueExA(key, kStampValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(stamp.c_str()),
                            static_cast<DWORD>(stamp.size() + 1));
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) throw CFailure("cannot note the registration in the registry" + RegistryCause());
}

// A missing key or value is no error: there is nothing to forget then.
void ForgetStamp() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClientKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, kStampValue);
  RegCloseKey(key);
}

// A registry file that does not load refuses every write as well: name what is wrong with it
// before a registration is tried and fails on it.
void RequireLoadableRegistry() {
  if (const std::string cause = tsl::registry::LastLoadError(); !cause.empty()) {
    throw CFailure("cannot use the registry: " + cause + "; mend the file, or choose another with --registry FILE");
  }
}

}  // namespace

fs::path ModulePath(const std::string& fileName) { return (ProgramDir() / TSLCTL_LIB_DIR / fileName).lexically_normal(); }

fs::path DataPath(const std::string& fileName) { return (ProgramDir() / TSLCTL_DATA_DIR / fileName).lexically_normal(); }

void RegisterAll() {
  RequireLoadableRegistry();
  CallEntry(ModulePath(kEngineModule), "DllRegisterServer");
  CallEntry(ModulePath(kSimModule), "DllRegisterServer");
  std::string message;
  if (tsl::registry::ImportRegFile(DataPath(kModelTable).string(), &message) != ERROR_SUCCESS) {
    throw CFailure("cannot import the model table: " + message);
  }
  // Noted last: if a step above throws, the new stamp isn't written.
  NoteStamp(ModuleStamp());
}

void UnregisterAll() {
  RequireLoadableRegistry();
  CallEntry(ModulePath(kEngineModule), "DllUnregisterServer");
  CallEntry(ModulePath(kSimModule), "DllUnregisterServer");
  ForgetStamp();
}

Registration EnsureRegistered() {
  RequireLoadableRegistry();
  // Read before RegisterAll overwrites it, since the result depends on the old stamp: empty means
  // FirstUse, anything else Renewed.
  const std::string noted = RegisteredStamp();
  // A matching stamp alone isn't enough, because the registry entries may have been removed or
  // redirected since it was noted.
  if (noted == ModuleStamp() && IsRegistered(kTSLEngineVersionIndependentProgId, ModulePath(kEngineModule)) &&
      IsRegistered(kQclSimTerminalManagerProgId, ModulePath(kSimModule)) && HasModelTable()) {
    return Registration::Kept;
  }
  RegisterAll();
  return noted.empty() ? Registration::FirstUse : Registration::Renewed;
}

// The first choice that isn't empty wins: the argument, the image variable, then a per-user file.
// With XDG_DATA_HOME unset and HOME=/home/u that file is /home/u/.local/share/tessel/phone.json.
// madeCopy becomes true only when the demo phone was copied there in this call.
fs::path PhoneImage(const std::string& chosen, bool& madeCopy) {
  madeCopy = false;
  if (!chosen.empty()) return fs::absolute(chosen);
  if (const char* image = std::getenv(kQclSimImageVariable); image != nullptr && *image != '\0') {
    return fs::absolute(image);
  }
  fs::path base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = fs::path(home) / ".local" / "share";
  } else {
    throw CFailure("neither XDG_DATA_HOME nor HOME is set; choose a phone image with --phone IMAGE", kExitUsage);
  }
  const fs::path image = base / "tessel" / "phone.json";
  std::error_code error;
  // An existing image is returned untouched, so changes made to it survive later runs.
  if (fs::exists(image, error)) return image;
  // An error here isn't checked on its own: without the directory the copy below fails and reports
  // its own error.
  fs::create_directories(image.parent_path(), error);
  if (!fs::copy_file(DataPath(kDemoPhone), image, error)) {
    throw CFailure("cannot copy the demo phone " + DataPath(kDemoPhone).string() + " to " + image.string() + ": " +
                   error.message());
  }
  madeCopy = true;
  return image;
}

}  // namespace tslctl

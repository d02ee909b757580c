// A minimal in-process server: one class, the four entry points, registration of itself.
#include "testserver.h"

#include "platform/com.h"
#include "platform/module.h"

namespace {

// One object answers both interfaces: Run sets the flag that WasRun and IsRunning report, so a
// caller can tell through the widget's own interface whether the object was run.
class TestWidget final : public tsl::com::Object<ITestWidget, IRunnableObject> {
 public:
  HRESULT Add(LONG a, LONG b, LONG* sum) override {
    if (sum == nullptr) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }
  HRESULT WasRun(BOOL* running) override {
    if (running == nullptr) return E_POINTER;
    *running = running_;
    return S_OK;
  }

  HRESULT GetRunningClass(CLSID* clsid) override {
    if (clsid == nullptr) return E_INVALIDARG;
    *clsid = CLSID_TestWidget;
    return S_OK;
  }
  HRESULT Run(IBindCtx*) override {
    // Nothing clears the flag again, so an object that was run once counts as running until it is
    // destroyed.
    running_ = TRUE;
    return S_OK;
  }
  BOOL IsRunning() override { return running_; }
  // This call and the next succeed without effect: the widget keeps neither a lock count nor a
  // contained state.
  HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
  HRESULT SetContainedObject(BOOL) override { return S_OK; }

 private:
  tsl::com::ModuleLockHolder moduleLock_;
  BOOL running_ = FALSE;
};

// Registering and unregistering both take their data from here, so they work on the same class
// identifier, ProgIDs and module path.
tsl::com::ClassRegistration Registration() {
  return {.clsid = CLSID_TestWidget,
          .description = "Tessel Test Widget",
          .progId = kTestWidgetProgId,
          .versionIndependentProgId = kTestWidgetVersionIndependentProgId,
          .modulePath = tsl::com::ThisModulePath()};
}

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // The result was cleared first, so a request for another class leaves a null pointer behind, not
  // a stale one.
  if (clsid != CLSID_TestWidget) return CLASS_E_CLASSNOTAVAILABLE;
  return tsl::com::MakeObject<tsl::com::ClassFactory<TestWidget>>()->QueryInterface(iid, out);
}

extern "C" HRESULT DllCanUnloadNow() { return tsl::com::ModuleCanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() { return tsl::com::RegisterServerClass(Registration()); }

extern "C" HRESULT DllUnregisterServer() { return tsl::com::UnregisterServerClass(Registration()); }

/*
 * Runs the engine against the simulated phone inside the test program. A global environment first
 * prepares a private registry with the model table and registers the simulator library in it; each
 * test then creates a terminal manager through COM, takes its control interface and builds an
 * engine. Phone images are written to one temporary directory, and attaching or removing a phone
 * waits until the notifications are through, so a test can look at the engine right afterwards.
 * Tasks run on a thread of their own, with their exceptions turned into HRESULTs.
 */
#include "SimPhone.h"

#include <dlfcn.h>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "taskapi/CancelException.h"
#include "taskapi/HRException.h"
#include "items/Phone.h"
#include "items/PropertyPhoneItem.h"
#include "platform/com.h"
#include "platform/exceptions.h"
#include "platform/registry.h"

namespace enginetest {

const std::filesystem::path& SimDir() {
  // Created once, on first use. mkdtemp replaces the six X characters in the string itself, so the
  // pattern holds the real name afterwards. With no directory there is nowhere to put the
  // registry, hence the abort.
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

namespace {

class SimEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    ::unsetenv(kQclSimImageVariable);  // no phone until a test attaches one
    ::setenv("TSL_REGISTRY", (SimDir() / "registry.reg").c_str(), 1);
    std::string message;
    // The registry variable must be set before this import and before the server registers itself,
    // or both would go to another registry.
    ASSERT_EQ(tsl::registry::ImportRegFile(TSL_MODELS_REG, &message), static_cast<LONG>(ERROR_SUCCESS)) << message;
    // RTLD_NOW resolves the symbols at load time, so a missing function shows up here with
    // dlerror's text and not in the middle of a test.
    void* library = dlopen(QCLSIM_LIBRARY, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
  }
  void TearDown() override { std::filesystem::remove_all(SimDir()); }
};
::testing::Environment* const simEnvironment = ::testing::AddGlobalTestEnvironment(new SimEnvironment);

// pit must be a property item present in the phone's tree, because neither the lookup nor the cast
// is checked. The marker text for absent memory differs from an empty value.
CString ValueText(const CPhone* phone, int pit) {
  if (phone == nullptr) return "<no memory>";
  const auto* value = static_cast<const CPropertyPhoneItem*>(phone->FindChild(pit));
  return CString(Utf16ToUtf8(value->GetString().str()));
}

}  // namespace

void SimPhoneTest::SetUp() {
  tsl::com::ComPtr<IQclTerminalManager> manager;
  ASSERT_EQ(CoCreateInstance(CLSID_QclTerminalManager, nullptr, CLSCTX_ALL, IID_IQclTerminalManager,
                             reinterpret_cast<void**>(&manager)),
            S_OK);
  control = manager.As<IQclSimControl>();
  ASSERT_TRUE(control);
  engine = std::make_unique<CEngine>(&events, &cache);
}

void SimPhoneTest::TearDown() {
  // gtest calls TearDown even after a failed ASSERT in SetUp, and then there may be no control
  // interface to use.
  if (!control) return;
  // The result is ignored, since a test may have removed the phone already. The faults and the
  // image path are reset too, so that they don't carry over into the next test.
  control->Remove();
  control->ClearFaults();
  control->SetImagePath(BSTR(u""));
  // The engine is still subscribed here; waiting first keeps a late notification from reaching an
  // engine that is being destroyed.
  control->WaitForNotifications();
  engine.reset();
}

std::string SimPhoneTest::CopyImage(const std::string& name) {
  std::ifstream in(std::string(QCLSIM_PHONES_DIR) + "/" + name);
  // The image is copied as text into a new file, so what the simulator writes doesn't change the
  // original.
  return WriteImage(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::string SimPhoneTest::WriteImage(const std::string& json) {
  // Counts on across tests, because the images of all tests share one directory.
  static int serial = 0;
  const std::string path = (SimDir() / ("image" + std::to_string(serial++) + ".json")).string();
  std::ofstream(path) << json;
  return path;
}

void SimPhoneTest::Attach(const std::string& imagePath) {
  ASSERT_EQ(control->SetImagePath(BSTR(Utf8ToUtf16(imagePath))), S_OK);
  // Accepts any success code, while Remove below insists on S_OK.
  ASSERT_TRUE(SUCCEEDED(control->Attach()));
  control->WaitForNotifications();
}

void SimPhoneTest::Remove() {
  ASSERT_EQ(control->Remove(), S_OK);
  control->WaitForNotifications();
}

void SimPhoneTest::SetFault(const char* operation, HRESULT hr, LONG adapterError, LONG count) {
  // The control interface takes the count before the HRESULT; this helper takes it last so that it
  // can have a default.
  ASSERT_EQ(control->SetFault(BSTR(Utf8ToUtf16(operation)), count, hr, adapterError), S_OK);
}

LONG SimPhoneTest::CallCount(const char* operation) {
  LONG count = -1;
  control->GetCallCount(BSTR(Utf8ToUtf16(operation)), &count);
  return count;
}

HRESULT SimPhoneTest::OnWorker(const std::function<void()>& task) {
  HRESULT result = S_OK;
  std::thread worker([&] {
    // An exception that leaves a thread's function ends the whole program, so the expected kinds
    // are caught here. The join below makes result readable without a lock.
    try {
      task();
    } catch (const CHRException& e) {
      result = e.Error();
    } catch (const CCancelException&) {
      result = E_ABORT;
    } catch (const _com_error& e) {
      result = e.Error();
    } catch (const CFileException& e) {
      // Turns the system error into the HRESULT form: error 2, file not found, becomes 0x80070002.
      result = HRESULT_FROM_WIN32(static_cast<DWORD>(e.m_lOsError));
    }
  });
  worker.join();
  return result;
}

CString SimPhoneTest::ProductCodeInMemory() { return ValueText(engine->GetMemory(), PIT_PHONE_PRODUCT); }
CString SimPhoneTest::ImeiInMemory() { return ValueText(engine->GetMemory(), PIT_PHONE_IMEI); }

}  // namespace enginetest

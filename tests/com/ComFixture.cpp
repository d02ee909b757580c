/*
 * Sets up a private registry and temporary directory once per test program, and a phone image
 * copy, engine and recording sink once per test. Engine events arrive through the sink's Add,
 * which stores them, wakes waiting tests and then runs an optional hook. A hook can block in
 * CBarrier::Hold to stop the calling thread at a known point while the test thread looks on.
 * Teardown undoes this in a fixed order, so that no worker is still held or running when the
 * engine is released.
 */
#include "ComFixture.h"

#include <algorithm>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/errorinfo.h"
#include "platform/registry.h"

namespace comtest {

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// Registers both servers and the model table into a registry of this program's own, before
// any test runs; each test program (and so each test under ctest) gets its own directory.
class Environment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // Set before the import and the registrations, which are meant to land in this file.
    setenv("TSL_REGISTRY", (TempDir() + "/registry.reg").c_str(), 1);
    unsetenv(kQclSimImageVariable);
    std::string message;
    ASSERT_EQ(tsl::registry::ImportRegFile(TSL_MODELS_REG, &message), static_cast<LONG>(ERROR_SUCCESS)) << message;
    ASSERT_EQ(CallEntryPoint(QCLSIM_LIBRARY, "DllRegisterServer"), S_OK);
    ASSERT_EQ(CallEntryPoint(TSLENG_LIBRARY, "DllRegisterServer"), S_OK);
  }
  void TearDown() override { std::filesystem::remove_all(TempDir()); }
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

// Created on the first call and the same from then on; mkdtemp replaces the six X's with a unique
// suffix. Without a directory no test could run, hence the abort.
const std::string& TempDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "com_tests_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

// The two error codes tell a library that does not load from one that lacks the entry point. The
// load reference is given back at the end, so the call alone does not keep the library resident.
HRESULT CallEntryPoint(const char* libraryPath, const char* entryPoint) {
  void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return CO_E_DLLNOTFOUND;
  const auto function = reinterpret_cast<HRESULT (*)()>(dlsym(library, entryPoint));
  const HRESULT hr = function != nullptr ? function() : CO_E_ERRORINDLL;
  dlclose(library);
  return hr;
}

bool IsLoaded(const char* libraryPath) {
  void* library = dlopen(libraryPath, RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD loads nothing, but a handle it returns still counts as a reference and must be
  // closed, or the question itself would keep the library loaded.
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

std::string ReadClassesText(const std::string& subKey, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  // Zeroed, so a short value ends in a NUL. A null name asks for the key's default value.
  char buffer[1024] = {};
  DWORD size = sizeof buffer;
  const LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

ErrorObject Describe(IErrorInfo* info) {
  ErrorObject error;
  if (info == nullptr) return error;
  error.present = true;
  BSTR text;
  info->GetDescription(&text);
  error.description = Utf16ToUtf8(text.str());
  info->GetSource(&text);
  error.source = Utf16ToUtf8(text.str());
  info->GetGUID(&error.guid);
  return error;
}

ErrorObject TakeErrorObject() {
  ComPtr<IErrorInfo> info;
  GetErrorInfo(0, &info);
  return Describe(info.Get());
}

// Builds texts such as "StateChanged(3,4)". The opening bracket comes from the first separator, so
// args must hold at least one number.
HRESULT CRecordingSink::Add(const char* name, std::initializer_list<long> args, ErrorObject error) {
  Event event{name, std::this_thread::get_id(), std::move(error)};
  const char* separator = "(";
  for (long arg : args) {
    event.text += separator + std::to_string(arg);
    separator = ",";
  }
  event.text += ")";
  std::shared_ptr<const std::function<void(const Event&)>> hook;
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    // Shares ownership of the hook, so SetHook can replace it while it is still running here.
    hook = hook_;
  }
  arrived_.notify_all();
  // Called after the lock is released and the event is stored: a hook may block or use the sink,
  // and a waiting test can already see the event.
  if (hook && *hook) (*hook)(event);
  return S_OK;
}

void CRecordingSink::SetHook(std::function<void(const Event&)> hook) {
  // A null hook is stored as a pointer to an empty function, which is why Add tests both the
  // pointer and the function.
  auto shared = std::make_shared<const std::function<void(const Event&)>>(std::move(hook));
  std::lock_guard lock(mutex_);
  hook_ = std::move(shared);
}

std::vector<Event> CRecordingSink::Events() {
  std::lock_guard lock(mutex_);
  std::vector<Event> events;
  for (const Event& event : events_) {
    if (event.text.rfind("DeviceNotify", 0) != 0) events.push_back(event);
  }
  return events;
}

std::vector<std::string> CRecordingSink::Texts() {
  std::vector<std::string> texts;
  for (const Event& event : Events()) texts.push_back(event.text);
  return texts;
}

void CRecordingSink::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

bool CRecordingSink::WaitFor(const std::string& text) {
  return WaitFor([&](const Event& event) { return event.text == text; });
}

// Events recorded since the last Clear count too, so one that came before the call is not missed.
// The predicate runs under the sink's lock and must not call the sink.
bool CRecordingSink::WaitFor(const std::function<bool(const Event&)>& match) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, kPatience, [&] {
    for (const Event& event : events_) {
      if (match(event)) return true;
    }
    return false;
  });
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a constructor. After a failed lookup
// the cookie stays 0 and Disconnect has nothing to do.
CConnection::CConnection(ITSLEngine* engine, IUnknown* sink) {
  const auto container = ComPtr<ITSLEngine>(engine).As<IConnectionPointContainer>();
  EXPECT_TRUE(container);
  if (!container) return;
  EXPECT_EQ(container->FindConnectionPoint(IID_ITSLEngineNotify, &point_), S_OK);
  if (point_) {
    EXPECT_EQ(point_->Advise(sink, &cookie_), S_OK);
  }
}

HRESULT CConnection::Disconnect() {
  if (!point_ || cookie_ == 0) return S_FALSE;
  // The cookie is zeroed before the call, so a second Disconnect, such as the destructor's,
  // returns S_FALSE instead of unadvising twice.
  const HRESULT hr = point_->Unadvise(std::exchange(cookie_, 0));
  point_.Reset();
  return hr;
}

// The gate opens for good: after Open, later calls mark themselves held and return at once.
void CBarrier::Hold() {
  std::unique_lock lock(mutex_);
  held_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return open_; });
}

bool CBarrier::WaitUntilHeld() {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience, [this] { return held_; });
}

void CBarrier::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

HRESULT CreateEngine(ComPtr<ITSLEngine>& engine, const char* progId) {
  CLSID clsid{};
  if (const HRESULT hr = CLSIDFromProgID(progId, &clsid); FAILED(hr)) return hr;
  // Releases any engine held before its pointer is overwritten; an unknown ProgID has already
  // returned and leaves it in place.
  engine.Reset();
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITSLEngine, reinterpret_cast<void**>(&engine));
}

void EngineTest::SetUp() {
  // A parameterised test's name holds a '/'.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Left in, the slash would make the image path point into a directory that does not exist.
  std::replace(name.begin(), name.end(), '/', '-');
  imagePath_ = TempDir() + "/" + name + ".json";
  std::filesystem::copy_file(TSL_DEMO_PHONE, imagePath_, std::filesystem::copy_options::overwrite_existing);
  CLSID managerClass{};
  ASSERT_EQ(CLSIDFromProgID(kQclSimTerminalManagerProgId, &managerClass), S_OK);
  ASSERT_EQ(CoCreateInstance(managerClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&manager_)),
            S_OK);
  control_ = manager_.As<IQclSimControl>();
  ASSERT_TRUE(control_);
  ASSERT_EQ(control_->SetImagePath(BSTR(u"")), S_OK);  // no phone until a test attaches one
  ASSERT_EQ(CreateEngine(engine_), S_OK);
  sink_ = tsl::com::MakeObject<CRecordingSink>();
  connection_ = std::make_unique<CConnection>(engine_.Get(), static_cast<ITSLEngineNotify*>(sink_.Get()));
}

// Runs even when an ASSERT cut SetUp short, hence the null checks. The hook goes before the
// barrier opens, then the task is cancelled and awaited, and only then are the connection and
// engine let go.
void EngineTest::TearDown() {
  if (sink_) sink_->SetHook(nullptr);
  barrier_.Open();
  if (engine_) {
    VARIANT_BOOL started = VARIANT_FALSE;
    engine_->Cancel(&started);
    EXPECT_TRUE(WaitUntilIdle()) << "a task did not end";
  }
  connection_.reset();
  engine_.Reset();
  if (control_) {
    control_->Remove();
    control_->ClearFaults();
    control_->SetImagePath(BSTR(u""));
    control_->WaitForNotifications();
  }
}

// A failed ASSERT leaves only this helper, not the test that called it. The image path must be set
// before Attach.
void EngineTest::AttachPhone() {
  ASSERT_EQ(control_->SetImagePath(BSTR(Utf8ToUtf16(imagePath_))), S_OK);
  ASSERT_EQ(control_->Attach(), S_OK) << TakeErrorObject().description;
  control_->WaitForNotifications();
}

void EngineTest::RemovePhone() {
  control_->Remove();
  control_->WaitForNotifications();
}

bool EngineTest::WaitUntilIdle() {
  TSLEngState state = TSL_ENG_STATE_UNKNOWN;
  // 2000 polls with 5 ms between them give a task about ten seconds to end.
  for (int i = 0; i < 2000; ++i) {
    if (engine_->get_State(&state) == S_OK && state == TSL_ENG_STATE_IDLE) return true;
    Sleep(5);
  }
  return false;
}

// The end of an earlier task also matches while its event is still recorded, so call the sink's
// Clear before starting another.
bool EngineTest::WaitForTaskEnd() {
  return sink_->WaitFor([](const Event& event) {
    return event.text == "StateChanged(4,3)" || event.text == "StateChanged(6,3)" ||
           event.text == "StateChanged(8,3)" || event.text == "StateChanged(12,3)";
  });
}

}  // namespace comtest

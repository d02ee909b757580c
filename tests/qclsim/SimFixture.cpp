/*
 * Prepares the process for the simulated phone and records what the phone reports.
 * SetUpEnvironment has to run before any object is created, because it registers the library in
 * the temporary registry where classes are looked up. Each SimTest then gets its own manager and
 * control interface, and TearDown resets the phone for the next test. CRecordingSink keeps its
 * notifications under a mutex, so they may arrive on another thread than the one that waits for
 * them.
 */
#include "SimFixture.h"

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <unistd.h>

#include "platform/connpoint.h"
#include "platform/errorinfo.h"
#include "platform/oledate.h"

namespace qclsim_test {

// The directory is made at the first call, and later calls return the same path. mkdtemp writes
// the final name into the pattern itself.
const std::filesystem::path& TempDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "qclsim-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

void SetUpEnvironment() {
  // Before the simulator is loaded: its default image comes from the environment.
  unsetenv(kQclSimImageVariable);
  setenv("TSL_REGISTRY", (TempDir() / "registry.reg").c_str(), 1);
  // The handle is not closed, so the library stays loaded for the rest of the run.
  void* library = dlopen(QCLSIM_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);
}

HRESULT CRecordingSink::OnPhoneAttached(const BSTR& productCode) {
  // The thread is noted here, inside the call, so a test can tell which thread delivered the
  // notification.
  Add({true, Utf16ToUtf8(productCode.str()), std::this_thread::get_id()});
  return S_OK;
}

HRESULT CRecordingSink::OnPhoneRemoved() {
  Add({false, {}, std::this_thread::get_id()});
  return S_OK;
}

void CRecordingSink::Add(Notification n) {
  {
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(n));
  }
  arrived_.notify_all();
}

std::vector<Notification> CRecordingSink::WaitFor(std::size_t n) {
  std::unique_lock lock(mutex_);
  // The condition is checked before waiting, so notifications that came earlier count too. After
  // the time limit the list may be shorter than n, and the caller has to check its size.
  arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return received_.size() >= n; });
  return received_;
}

std::vector<Notification> CRecordingSink::Received() {
  std::lock_guard lock(mutex_);
  return received_;
}

CAdvised::CAdvised(IQclTerminalManager* manager) : sink_(tsl::com::MakeObject<CRecordingSink>()) {
  auto container = ComPtr<IQclTerminalManager>(manager).As<IConnectionPointContainer>();
  EXPECT_TRUE(container);
  EXPECT_EQ(container->FindConnectionPoint(IID_IQclTerminalEvents, &point_), S_OK);
  EXPECT_EQ(point_->Advise(static_cast<IQclTerminalEvents*>(sink_.Get()), &cookie_), S_OK);
}

CAdvised::~CAdvised() { EXPECT_EQ(point_->Unadvise(cookie_), S_OK); }

std::string WriteImage(const std::string& name, const nlohmann::ordered_json& image) {
  const std::string path = (TempDir() / name).string();
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is returned.
  std::ofstream(path) << image.dump(2);
  return path;
}

nlohmann::ordered_json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::ordered_json::parse(in);
}

nlohmann::ordered_json DemoImage() { return ReadJson(QCLSIM_PHONES_DIR "/demo.json"); }
nlohmann::ordered_json LegacyImage() { return ReadJson(QCLSIM_PHONES_DIR "/legacy.json"); }

std::string ErrorDescription() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, &info) != S_OK) return {};
  BSTR text;
  info->GetDescription(&text);
  return Utf16ToUtf8(text.str());
}

// Days are the whole part and the time of day is the fraction: noon on 1 January 2001 gives
// 36892.5.
DATE MakeDate(int y, int mo, int d, int h, int mi, int s) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  DATE value = 0;
  SystemTimeToVariantTime(&st, &value);
  return value;
}

void SimTest::SetUp() {
  manager_ = Create<IQclTerminalManager>(CLSID_QclTerminalManager);
  ASSERT_TRUE(manager_);
  control_ = manager_.As<IQclSimControl>();
  ASSERT_TRUE(control_);
}

void SimTest::TearDown() {
  // GoogleTest calls TearDown even after a fatal failure in SetUp, when there may be no control
  // interface.
  if (!control_) return;
  control_->Remove();
  control_->ClearFaults();
  control_->SetImagePath(BSTR(u""));
  // Waiting comes last, so the notice of the removal above does not reach into the next test.
  control_->WaitForNotifications();
}

void SimTest::AttachImage(const std::string& path) {
  // A failed assertion leaves only this helper; the calling test goes on unless it checks for
  // that.
  ASSERT_EQ(control_->SetImagePath(BSTR(Utf8ToUtf16(path))), S_OK);
  ASSERT_EQ(control_->Attach(), S_OK) << ErrorDescription();
  control_->WaitForNotifications();
}

}  // namespace qclsim_test

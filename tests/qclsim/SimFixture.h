// The simulated phone as the tests meet it: the library registered into a temporary
// registry, a terminal manager created through that registry, its control interface, and
// a recording sink.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/com.h"
#include "platform/connpoint.h"
#include "platform/unknown.h"
#include "qcl/QclIdentity.h"
#include "qcl/QclPhone.h"
#include "qcl/QclPhonebook.h"
#include "qcl/QclTerminal.h"
#include "qcl/QclTone.h"
#include "qclsim/QclSimControl.h"

namespace qclsim_test {

using tsl::com::ComPtr;

// Temporary directory, registry and registration, made once for the test program. Child
// processes (Children.h) inherit the registry through TSL_REGISTRY.
const std::filesystem::path& TempDir();
void SetUpEnvironment();

template <class T>
ComPtr<T> Create(REFCLSID clsid) {
  ComPtr<T> object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, tsl::com::InterfaceId<T>, reinterpret_cast<void**>(&object)),
            S_OK);
  return object;
}

// A service's other interface, as the engine queries it from the service object.
template <class T>
ComPtr<T> Service(REFCLSID clsid) {
  return Create<IUnknown>(clsid).As<T>();
}

// The adapter error number an object reports for its last failed call.
template <class T>
LONG AdapterErrorOf(const ComPtr<T>& object) {
  LONG error = -1;
  EXPECT_EQ(object->GetAdapterError(&error), S_OK);
  return error;
}

struct Notification {
  bool attached;
  std::string productCode;
  std::thread::id thread;
};

class CRecordingSink final : public tsl::com::Object<IQclTerminalEvents> {
 public:
  HRESULT OnPhoneAttached(const BSTR& productCode) override;
  HRESULT OnPhoneRemoved() override;
  HRESULT OnSignalChanged(LONG, LONG) override { return S_OK; }
  HRESULT OnBatteryChanged(LONG, LONG) override { return S_OK; }

  // The first n notifications, waiting up to five seconds for them.
  std::vector<Notification> WaitFor(std::size_t n);
  std::vector<Notification> Received();

 private:
  void Add(Notification n);
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Notification> received_;
};

// Advises a sink on a terminal manager's connection point and unadvises it again.
class CAdvised {
 public:
  explicit CAdvised(IQclTerminalManager* manager);
  ~CAdvised();
  CRecordingSink& Sink() { return *sink_.Get(); }

 private:
  ComPtr<IConnectionPoint> point_;
  ComPtr<CRecordingSink> sink_;
  DWORD cookie_ = 0;
};

// Writes an image file into the temporary directory.
std::string WriteImage(const std::string& name, const nlohmann::ordered_json& image);
nlohmann::ordered_json ReadJson(const std::string& path);
nlohmann::ordered_json DemoImage();  // data/phones/demo.json
nlohmann::ordered_json LegacyImage();

std::string ErrorDescription();  // of the thread's error object, "" when none
DATE MakeDate(int y, int mo, int d, int h, int mi, int s);

// A terminal manager and its control interface; the phone is removed and every fault
// cleared after each test, so tests do not see each other's phone.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets the image and attaches the phone, waiting until the attach was delivered.
  void AttachImage(const std::string& path);

  ComPtr<IQclTerminalManager> manager_;
  ComPtr<IQclSimControl> control_;
};

}  // namespace qclsim_test

// The test server library, registered into a temporary registry and created through the
// registry as the engine creates its services.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/com.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "testserver/testserver.h"

namespace {

using tsl::com::ComPtr;

// The whole program uses a registry of its own, in a fresh temporary directory.
class TempRegistry : public ::testing::Environment {
 public:
  // Runs once, before the first test of the program. mkdtemp writes the chosen name into its
  // argument, which is why pattern is an array and not a pointer to a literal. The last argument
  // of setenv replaces a value already present in the environment, so the tests never touch that
  // registry.
  void SetUp() override {
    char pattern[] = "/tmp/tsl_com_tests_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("TSL_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

 private:
  std::filesystem::path dir_;
};
::testing::Environment* const registryEnvironment = ::testing::AddGlobalTestEnvironment(new TempRegistry);

constexpr CLSID kUnservedClass = tsl::com::MakeGuid("{0B2C4E10-4444-4A00-8000-000000000001}");

// The test server's own entry points, as a registration tool reaches them.
HRESULT CallServer(const char* entryPoint) {
  // Each call opens and closes a handle of its own, so it does not keep the library loaded
  // afterwards.
  void* library = dlopen(TSL_TESTSERVER_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return CO_E_DLLNOTFOUND;
  const auto function = reinterpret_cast<HRESULT (*)()>(dlsym(library, entryPoint));
  // The result is taken before dlclose, as the function's code may be unmapped by it. A missing
  // entry point gives CO_E_ERRORINDLL.
  const HRESULT hr = function != nullptr ? function() : CO_E_ERRORINDLL;
  dlclose(library);
  return hr;
}

// RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does not
// load it. A handle obtained this way still counts as a reference and has to be closed.
bool ServerLoaded() {
  void* library = dlopen(TSL_TESTSERVER_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

// Returns a marker text in place of an error, so a failed comparison shows whether the key or only
// its value was absent. A null name reads the key's default value.
std::string ReadText(const std::string& subKey, const char* name = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  // Zero-filled, so a shorter text is terminated even if the stored value is not.
  char buffer[512] = {};
  DWORD size = sizeof buffer;
  const LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

void WriteText(const std::string& subKey, const std::string& text) {
  HKEY key = nullptr;
  // ASSERT leaves only this helper, not the calling test; it keeps the null key from being used
  // below.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Points a class's InprocServer32 at any path.
void RegisterLibrary(REFCLSID clsid, const std::string& path) {
  WriteText("CLSID\\" + tsl::com::GuidToString(clsid) + "\\InprocServer32", path);
}

// raw starts as null so that a failed call leaves widget empty. The cast is valid because
// ITestWidget is the interface asked for.
HRESULT CreateWidget(REFCLSID clsid, ComPtr<ITestWidget>& widget, IUnknown* outer = nullptr) {
  void* raw = nullptr;
  const HRESULT hr = CoCreateInstance(clsid, outer, CLSCTX_ALL, IID_ITestWidget, &raw);
  widget.Attach(static_cast<ITestWidget*>(raw));
  return hr;
}

// Every test starts with the server registered and must end with its library unloaded, which turns
// a leaked object or lock into a failure of the test that caused it.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CallServer("DllRegisterServer"), S_OK); }
  void TearDown() override {
    CallServer("DllUnregisterServer");
    // Only LibraryFailuresGiveThePlatformsResults writes this key, so in other tests there is
    // nothing to delete and the result is ignored.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + tsl::com::GuidToString(kUnservedClass)).c_str());
    // Has to come before the check below: the library stays loaded after its last object is gone
    // until unused libraries are freed.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded()) << "an object or lock of the server outlived its test";
  }
};

TEST_F(ServerTest, RegistrationWritesClassAndProgIdKeys) {
  const std::string clsid = tsl::com::GuidToString(CLSID_TestWidget);
  const std::string classKey = "CLSID\\" + clsid;
  EXPECT_EQ(ReadText(classKey), "Tessel Test Widget");
  // The server registers its resolved path, so the path given to the build must be resolved too
  // before they can match.
  EXPECT_EQ(ReadText(classKey + "\\InprocServer32"), std::filesystem::canonical(TSL_TESTSERVER_PATH).string());
  EXPECT_EQ(ReadText(classKey + "\\InprocServer32", "ThreadingModel"), "Both");
  EXPECT_EQ(ReadText(classKey + "\\ProgID"), kTestWidgetProgId);
  EXPECT_EQ(ReadText(classKey + "\\VersionIndependentProgID"), kTestWidgetVersionIndependentProgId);
  EXPECT_EQ(ReadText(kTestWidgetProgId), "Tessel Test Widget");
  EXPECT_EQ(ReadText(std::string(kTestWidgetProgId) + "\\CLSID"), clsid);
  EXPECT_EQ(ReadText(std::string(kTestWidgetVersionIndependentProgId) + "\\CLSID"), clsid);
  EXPECT_EQ(ReadText(std::string(kTestWidgetVersionIndependentProgId) + "\\CurVer"), kTestWidgetProgId);

  std::string progId;
  EXPECT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progId), S_OK);
  EXPECT_EQ(progId, kTestWidgetProgId);
  BSTR wide;
  EXPECT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &wide), S_OK);
  EXPECT_EQ(wide.str(), u"Tessel.TestWidget.1");
  for (const char* name : {kTestWidgetProgId, kTestWidgetVersionIndependentProgId}) {
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK) << name;
    EXPECT_EQ(found, CLSID_TestWidget) << name;
  }
  CLSID found{};
  EXPECT_EQ(CLSIDFromProgID(u"Tessel.TestWidget", &found), S_OK);
  EXPECT_EQ(found, CLSID_TestWidget);
}

TEST_F(ServerTest, CreatesThroughTheRegistryByClassAndByProgId) {
  ComPtr<ITestWidget> byClass;
  ASSERT_EQ(CreateWidget(CLSID_TestWidget, byClass), S_OK);
  LONG sum = 0;
  EXPECT_EQ(byClass->Add(40, 2, &sum), S_OK);
  EXPECT_EQ(sum, 42);
  // Starts as TRUE so that the FALSE expected below has to come from the object.
  BOOL running = TRUE;
  byClass->WasRun(&running);
  EXPECT_FALSE(running);  // CoCreateInstance alone does not run it

  // The way services are made: by ProgID through CurVer, then OleRun.
  const ComPtr<ITestWidget> byProgId = tsl::com::CreateInstance<ITestWidget>(kTestWidgetVersionIndependentProgId);
  byProgId->WasRun(&running);
  EXPECT_TRUE(running);
  EXPECT_FALSE(tsl::com::IsSameObject(byClass.Get(), byProgId.Get()));

  // A live object keeps its own module locked, not this program's.
  EXPECT_EQ(CallServer("DllCanUnloadNow"), S_FALSE);
  EXPECT_EQ(tsl::com::ModuleLockCount(), 0);
  // Both widgets are still alive here, so the library must survive this call.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());
}

TEST_F(ServerTest, FactoryLockKeepsTheLibraryLoaded) {
  void* raw = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &raw), S_OK);
  ComPtr<IClassFactory> factory;
  factory.Attach(static_cast<IClassFactory*>(raw));
  // After the factory pointer is dropped, this lock is all that holds the library.
  factory->LockServer(TRUE);
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());

  // Any factory of the class can undo the lock, since it counts for the module. Without this,
  // TearDown would find the library still loaded.
  ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &raw), S_OK);
  factory.Attach(static_cast<IClassFactory*>(raw));
  factory->LockServer(FALSE);
}

TEST_F(ServerTest, FactoryRefusesAggregation) {
  ComPtr<ITestWidget> outer, widget;
  // Only serves as some non-null outer object.
  ASSERT_EQ(CreateWidget(CLSID_TestWidget, outer), S_OK);
  EXPECT_EQ(CreateWidget(CLSID_TestWidget, widget, outer.Get()), CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(widget);
}

TEST_F(ServerTest, UnregisteredClassIsNoLongerFound) {
  // TearDown unregisters once more, which works because a repeated call is no failure, as the last
  // line checks.
  ASSERT_EQ(CallServer("DllUnregisterServer"), S_OK);
  ComPtr<ITestWidget> widget;
  EXPECT_EQ(CreateWidget(CLSID_TestWidget, widget), REGDB_E_CLASSNOTREG);
  // Starts as a real class id, so the GUID_NULL expected later proves that failed lookups clear
  // it.
  CLSID found = CLSID_TestWidget;
  EXPECT_EQ(CLSIDFromProgID(kTestWidgetProgId, &found), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(kTestWidgetVersionIndependentProgId, &found), CO_E_CLASSSTRING);
  EXPECT_EQ(found, GUID_NULL);
  std::string progId;
  EXPECT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(ReadText(kTestWidgetProgId), "<no key>");
  EXPECT_EQ(ReadText("CLSID"), "<no value>");  // the CLSID key itself stays
  EXPECT_EQ(CallServer("DllUnregisterServer"), S_OK);  // twice is no failure
}

TEST_F(ServerTest, LibraryFailuresGiveThePlatformsResults) {
  const std::string missing = std::filesystem::path(TSL_TESTSERVER_PATH).parent_path() / "libnot_there.so";
  struct Case {
    const char* what;
    std::string path;
    HRESULT expected;
  } const cases[] = {
      {"missing file", missing, CO_E_DLLNOTFOUND},
      {"not a library", tsl::registry::RegistryPath(), CO_E_DLLNOTFOUND},
      {"no DllGetClassObject", TSL_PLATFORM_PATH, CO_E_ERRORINDLL},
      {"class not served", TSL_TESTSERVER_PATH, CLASS_E_CLASSNOTAVAILABLE},
      {"empty path", "", REGDB_E_CLASSNOTREG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round overwrites the path of the same class; TearDown removes the key.
    RegisterLibrary(kUnservedClass, c.path);
    ComPtr<ITestWidget> widget;
    EXPECT_EQ(CreateWidget(kUnservedClass, widget), c.expected);
    EXPECT_FALSE(widget);
  }
  EXPECT_EQ(tsl::com::ClassFromName("Tessel.NoSuchThing", nullptr), E_INVALIDARG);
  CLSID clsid{};
  EXPECT_EQ(tsl::com::ClassFromName("Tessel.NoSuchThing", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID("", &clsid), CO_E_CLASSSTRING);
}

// Tessel.Chain names Tessel.Chain.2 as current, so the result is second. Using the key's own CLSID
// would give CLSID_TestWidget, and following CurVer again would give third.
TEST_F(ServerTest, ProgIdFollowsCurVerOnce) {
  const CLSID second = tsl::com::MakeGuid("{0B2C4E10-4444-4A00-8000-000000000002}");
  const CLSID third = tsl::com::MakeGuid("{0B2C4E10-4444-4A00-8000-000000000003}");
  WriteText("Tessel.Chain\\CLSID", tsl::com::GuidToString(CLSID_TestWidget));
  WriteText("Tessel.Chain\\CurVer", "Tessel.Chain.2");
  WriteText("Tessel.Chain.2\\CLSID", tsl::com::GuidToString(second));
  WriteText("Tessel.Chain.2\\CurVer", "Tessel.Chain.3");
  WriteText("Tessel.Chain.3\\CLSID", tsl::com::GuidToString(third));
  // Here the key and its value exist but the text is no GUID, which gives the same result as an
  // unknown name.
  WriteText("Tessel.Broken\\CLSID", "not a class");
  CLSID found{};
  EXPECT_EQ(CLSIDFromProgID("Tessel.Chain", &found), S_OK);
  EXPECT_EQ(found, second);
  EXPECT_EQ(CLSIDFromProgID("Tessel.Broken", &found), CO_E_CLASSSTRING);
  // These keys lie outside what TearDown removes, so the test deletes them itself.
  for (const char* key : {"Tessel.Chain", "Tessel.Chain.2", "Tessel.Chain.3", "Tessel.Broken"}) {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
  }
}

// Eight threads make 50 widgets each, 400 in all, and drop each one at the end of its round, so
// creation and release overlap across threads.
TEST_F(ServerTest, ConcurrentCreationIsSafe) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it while the thread runs; failures is shared
    // and therefore atomic.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        ComPtr<ITestWidget> widget;
        LONG sum = 0;
        // The order matters: a failed creation ends the condition before the empty widget is used.
        if (CreateWidget(CLSID_TestWidget, widget) != S_OK || widget->Add(t, i, &sum) != S_OK || sum != t + i) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

}  // namespace

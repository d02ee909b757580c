// The module: registration in the registry, the class factory, and unloading.
#include <dlfcn.h>

#include <filesystem>

#include "ComFixture.h"

namespace comtest {
namespace {

// Calls the module's exported functions, directly and through the COM runtime, and checks what
// they leave in the registry, which error codes come back and whether the library is still loaded.
// Registration is shared state: the fixture registers the module again after a test, so a test may
// leave it unregistered. The last test takes the reasons for staying loaded one after another: a
// live object, a factory lock, and a worker that outlives the client's reference. Only when they
// are gone does it expect the unload.
const std::string kClassKey = "CLSID\\" + tsl::com::GuidToString(CLSID_TSLEngine);
const std::string kTypeLibKey = "TypeLib\\" + tsl::com::GuidToString(LIBID_QuendaTesselEngine);

class ModuleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ASSERT_EQ(CallEntryPoint(TSLENG_LIBRARY, "DllRegisterServer"), S_OK);  // for the tests after
  }
};

// Calls no entry point itself: it reads what the registration before it left behind, either from
// the set-up of the run or from the TearDown of an earlier test.
TEST_F(ModuleTest, RegistrationWritesTheClassProgIdsAndTypeLibrary) {
  const std::string clsid = tsl::com::GuidToString(CLSID_TSLEngine);
  // The expected path has its symbolic links and relative parts resolved, because the values are
  // compared as plain text. canonical throws if the library file does not exist.
  const std::string module = std::filesystem::canonical(TSLENG_LIBRARY).string();
  const std::string libid = tsl::com::GuidToString(LIBID_QuendaTesselEngine);
  // A null name stands for the default value of the key.
  const struct {
    std::string key;
    const char* name;
    std::string expected;
  } values[] = {
      {kClassKey, nullptr, "Quenda Tessel Engine"},
      {kClassKey + "\\ProgID", nullptr, "Quenda.TSLEngine.1"},
      {kClassKey + "\\VersionIndependentProgID", nullptr, "Quenda.TSLEngine"},
      {kClassKey + "\\InprocServer32", nullptr, module},
      {kClassKey + "\\InprocServer32", "ThreadingModel", "Both"},
      {kClassKey + "\\TypeLib", nullptr, libid},
      {"Quenda.TSLEngine.1", nullptr, "Quenda Tessel Engine"},
      {"Quenda.TSLEngine.1\\CLSID", nullptr, clsid},
      {"Quenda.TSLEngine", nullptr, "Quenda Tessel Engine"},
      {"Quenda.TSLEngine\\CLSID", nullptr, clsid},
      {"Quenda.TSLEngine\\CurVer", nullptr, "Quenda.TSLEngine.1"},
      {kTypeLibKey + "\\1.0", nullptr, "Quenda Tessel Engine"},
      {kTypeLibKey + "\\1.0\\409\\linux64", nullptr, module},
      {kTypeLibKey + "\\1.0\\FLAGS", nullptr, "0"},
      {kTypeLibKey + "\\1.0\\HELPDIR", nullptr, std::filesystem::path(module).parent_path().string()},
  };
  for (const auto& v : values) {
    EXPECT_EQ(ReadClassesText(v.key, v.name), v.expected) << v.key << " " << (v.name ? v.name : "(default)");
  }
  // Both names lead to the same class, but the way back from the class gives the versioned name
  // only.
  for (const char* progId : {"Quenda.TSLEngine.1", "Quenda.TSLEngine"}) {
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(progId, &found), S_OK) << progId;
    EXPECT_EQ(found, CLSID_TSLEngine) << progId;
  }
  std::string progId;
  EXPECT_EQ(ProgIDFromCLSID(CLSID_TSLEngine, &progId), S_OK);
  EXPECT_EQ(progId, "Quenda.TSLEngine.1");
}

TEST_F(ModuleTest, UnregistrationRemovesWhatRegistrationWrote) {
  ASSERT_EQ(CallEntryPoint(TSLENG_LIBRARY, "DllUnregisterServer"), S_OK);
  for (const std::string& key : {kClassKey, std::string("Quenda.TSLEngine.1"), std::string("Quenda.TSLEngine"),
                                 kTypeLibKey}) {
    EXPECT_EQ(ReadClassesText(key), "<no key>") << key;
  }
  EXPECT_NE(ReadClassesText("CLSID"), "<no key>");  // the other classes' parent stays
  // "<no value>" tells that the key is there without a default text, so the shared parent has
  // survived; a deleted key would read "<no key>".
  EXPECT_EQ(ReadClassesText("TypeLib"), "<no value>");
  ComPtr<ITSLEngine> engine;
  // The two failures differ by how far the lookup gets: the name no longer resolves to a class at
  // all, while the class id given directly fails at the missing class entry.
  EXPECT_EQ(CreateEngine(engine, "Quenda.TSLEngine"), CO_E_CLASSSTRING);
  EXPECT_EQ(CoCreateInstance(CLSID_TSLEngine, nullptr, CLSCTX_ALL, IID_ITSLEngine, reinterpret_cast<void**>(&engine)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CallEntryPoint(TSLENG_LIBRARY, "DllUnregisterServer"), S_OK);  // twice is no failure
}

TEST_F(ModuleTest, OtherVersionsOfTheTypeLibraryStay) {
  // An empty 2.0 key beside the registered 1.0 makes the type library's own key shared, so
  // unregistration has to remove its version and leave the parent.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (kTypeLibKey + "\\2.0").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(CallEntryPoint(TSLENG_LIBRARY, "DllUnregisterServer"), S_OK);
  EXPECT_EQ(ReadClassesText(kTypeLibKey + "\\1.0"), "<no key>");
  EXPECT_EQ(ReadClassesText(kTypeLibKey + "\\2.0"), "<no value>");
  // Unregistration leaves 2.0 alone, so the test removes it by hand. Left behind, it would fail
  // the test that expects the whole type library key to be gone. TearDown then writes 1.0 again.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, kTypeLibKey.c_str());
}

TEST_F(ModuleTest, FactoryServesOnlyTheEngineAndRefusesAggregation) {
  void* library = dlopen(TSLENG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  const auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(library, "DllGetClassObject"));
  ASSERT_NE(getClassObject, nullptr);
  // Starts as a non-null pointer, so that the null check below proves that the failing call
  // cleared it.
  void* raw = &raw;
  // The type library's id is a well-formed GUID but not a class id, which makes it a handy unknown
  // class.
  EXPECT_EQ(getClassObject(LIBID_QuendaTesselEngine, IID_IClassFactory, &raw), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(raw, nullptr);
  dlclose(library);

  ComPtr<ITSLEngine> outer, engine;
  // A real engine serves as the outer object, so the refusal is due to aggregation itself and not
  // to a bad pointer.
  ASSERT_EQ(CreateEngine(outer), S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_TSLEngine, outer.Get(), CLSCTX_ALL, IID_ITSLEngine,
                             reinterpret_cast<void**>(&engine)),
            CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(engine);
  ASSERT_EQ(CreateEngine(engine, "Quenda.TSLEngine.1"), S_OK);
  // Two creations must give two separate objects, not one shared instance.
  EXPECT_FALSE(tsl::com::IsSameObject(outer.Get(), engine.Get()));
}

// Without the connection library the engine cannot be built: the creation fails as out of memory.
TEST_F(ModuleTest, CreationFailsWithoutTheConnectionLibrary) {
  // TearDown restores only the engine module, so this test has to register the connection library
  // again itself. The checks in between are EXPECTs: if one fails, the test still goes on to that
  // step.
  ASSERT_EQ(CallEntryPoint(QCLSIM_LIBRARY, "DllUnregisterServer"), S_OK);
  ComPtr<ITSLEngine> engine;
  EXPECT_EQ(CreateEngine(engine), E_OUTOFMEMORY);
  EXPECT_FALSE(engine);
  ASSERT_EQ(CallEntryPoint(QCLSIM_LIBRARY, "DllRegisterServer"), S_OK);
  EXPECT_EQ(CreateEngine(engine), S_OK);
}

// Only the four entry points leave the module: the engine's own classes stay inside it.
TEST_F(ModuleTest, ExportsOnlyTheEntryPoints) {
  void* library = dlopen(TSLENG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // What the first ones of the engine's would be called: a function and the type data of a class.
  for (const char* name : {"_Z11ReportErrori", "_ZTI10CTSLEngine", "_ZTI7CEngine"}) {
    // The names are given in mangled form, since dlsym compares the raw symbol text. They
    // therefore depend on the parameter types as well as on the names in the source.
    EXPECT_EQ(dlsym(library, name), nullptr) << name;
  }
  dlclose(library);
}

// A live object, a factory lock, or a worker still on its way out keep the module loaded; after
// that it really unloads.
TEST_F(ModuleTest, UnloadsOnceNothingKeepsIt) {
  ComPtr<ITSLEngine> engine;
  ASSERT_EQ(CreateEngine(engine), S_OK);
  EXPECT_EQ(CallEntryPoint(TSLENG_LIBRARY, "DllCanUnloadNow"), S_FALSE);
  // This call unloads only modules that agree to it, so with a live engine it must change nothing.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(TSLENG_LIBRARY));

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_TSLEngine, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  // With the factory and the engine released right after this, the lock is the only thing left
  // that can keep the module.
  factory->LockServer(TRUE);
  factory.Reset();
  engine.Reset();
  EXPECT_EQ(CallEntryPoint(TSLENG_LIBRARY, "DllCanUnloadNow"), S_FALSE);
  // A newly fetched factory can undo the lock, because the lock counts for the module and not for
  // the factory object it was taken through.
  ASSERT_EQ(CoGetClassObject(CLSID_TSLEngine, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  factory->LockServer(FALSE);
  factory.Reset();

  // A task whose worker holds the object after the client let go. The sink stays advised
  // without the test holding the connection point, so it hears the object's end.
  ASSERT_EQ(CreateEngine(engine), S_OK);
  auto sink = tsl::com::MakeObject<CRecordingSink>();
  CBarrier barrier;
  sink->SetHook([&](const Event& event) {
    // The transition from 4 to 3 ends the read task. Holding the callback there stops the worker
    // while it is still inside the engine.
    if (event.text == "StateChanged(4,3)") barrier.Hold();
  });
  {
    // The block releases the connection point before the engine is let go; kept any longer, it
    // could be what holds the object, and the test would prove nothing about the worker.
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(engine.As<IConnectionPointContainer>()->FindConnectionPoint(IID_ITSLEngineNotify, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(static_cast<ITSLEngineNotify*>(sink.Get()), &cookie), S_OK);
  }
  ASSERT_EQ(engine->ReadPhone(), S_OK);
  ASSERT_TRUE(barrier.WaitUntilHeld());
  // The test's last reference goes while the worker is held, so the S_FALSE below can only come
  // from the worker's side.
  engine.Reset();
  EXPECT_EQ(CallEntryPoint(TSLENG_LIBRARY, "DllCanUnloadNow"), S_FALSE);
  barrier.Open();
  ASSERT_TRUE(sink->WaitFor("StateChanged(3,1)"));
  const std::vector<Event> events = sink->Events();
  // The last event must come from another thread than the test's, which shows that the final
  // release happened on the worker and not in the Reset above.
  EXPECT_NE(events.back().thread, std::this_thread::get_id()) << "the worker's release ends the object";
  // The worker leaves the module right after the object's end.
  for (int i = 0; i < 1000 && CallEntryPoint(TSLENG_LIBRARY, "DllCanUnloadNow") != S_OK; ++i) Sleep(5);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(TSLENG_LIBRARY));
}

}  // namespace
}  // namespace comtest

/*
 * Builds a throwaway folder with the demo phone in it, points the process's environment variables
 * there, and deletes the folder at the end; a setup step that fails aborts the program, so no test
 * runs with a half-made home.
 */
#include "PrivateHome.h"

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace tsltest {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "private test home: %s\n", what.c_str());
  std::abort();
}

void Set(const char* name, const fs::path& value) {
  if (::setenv(name, value.c_str(), 1) != 0) Fail(std::string("cannot set ") + name);
}

}  // namespace

CPrivateHome::CPrivateHome() {
  // mkdtemp writes the chosen name over the X's in place, so the pattern must be a writable
  // string, and dir_ can take it only after the call.
  std::string pattern = (fs::temp_directory_path() / "tessel-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder from " + pattern);
  dir_ = pattern;
  const fs::path home = dir_ / "home";
  std::error_code error;
  for (const fs::path& folder : {home / ".config", home / ".local" / "share", home / ".local" / "state"}) {
    // Below a brand-new folder each call has something to create, so false means failure here and
    // not "already there".
    if (!fs::create_directories(folder, error)) Fail("cannot make " + folder.string() + ": " + error.message());
  }
  const fs::path phone = dir_ / "phone.json";
  if (!fs::copy_file(TSL_TEST_DEMO_PHONE, phone, error)) Fail("cannot copy the demo phone: " + error.message());
  Set("HOME", home);
  Set("XDG_CONFIG_HOME", home / ".config");
  Set("XDG_DATA_HOME", home / ".local" / "share");
  Set("XDG_STATE_HOME", home / ".local" / "state");
  Set("TSL_REGISTRY", dir_ / "registry.reg");
  Set("TSL_PHONE_IMAGE", phone);
}

CPrivateHome::~CPrivateHome() {
  std::error_code error;
  fs::remove_all(dir_, error);
}

}  // namespace tsltest

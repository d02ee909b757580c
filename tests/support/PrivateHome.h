// A home of the test's own: HOME, the XDG folders, the registry and the phone image of the
// process point into a new temporary folder, so that a test neither sees nor changes what the
// user's home holds (a registry or phone a tslctl run left there).
#pragma once

#include <filesystem>

namespace tsltest {

class CPrivateHome {
 public:
  // Sets HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, TSL_REGISTRY (an empty registry)
  // and TSL_PHONE_IMAGE (a copy of the demo phone) below a new temporary folder.
  CPrivateHome();
  // Removes the folder; the variables keep pointing there.
  ~CPrivateHome();
  CPrivateHome(const CPrivateHome&) = delete;
  CPrivateHome& operator=(const CPrivateHome&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace tsltest

#include "tslctl/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tslctl/Failure.h"
#include "tslctl/Format.h"

namespace fs = std::filesystem;

namespace tslctl {

namespace {

// Whether this call made `path`: mkdir's mode is cut by the umask, so the folder is opened
// (never through a link someone put in its place) and given 0700 on its descriptor.
bool MakeOne(const fs::path& path, const std::string& command) {
  if (mkdir(path.c_str(), 0700) != 0) {
    if (errno == EEXIST) return false;
    throw CFailure(command + ": cannot create " + path.string() + ": " + std::strerror(errno));
  }
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const bool done = fd >= 0 && fchmod(fd, 0700) == 0;
  const int error = errno;
  if (fd >= 0) close(fd);
  if (!done) throw CFailure(command + ": cannot make " + path.string() + " private: " + std::strerror(error));
  return true;
}

}  // namespace

void MakePrivateFolder(const fs::path& dir, const std::string& command) {
  fs::path prefix;
  bool made = false;
  for (const fs::path& part : dir) {
    if (part.empty()) continue;  // the end of "out/"
    prefix /= part;
    made = MakeOne(prefix, command);
  }
  if (made) return;
  struct stat status {};
  if (stat(dir.c_str(), &status) != 0)
    throw CFailure(command + ": cannot create " + dir.string() + ": " + std::strerror(errno));
  if (!S_ISDIR(status.st_mode)) throw CFailure(command + ": " + dir.string() + " is not a folder");
  const mode_t mode = status.st_mode & 07777;
  if ((mode & (S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH)) != 0)
    std::fprintf(stderr, "tslctl: warning: %s can be read by other users (mode %04o)\n", Printable(dir.string()).c_str(),
                 static_cast<unsigned>(mode));
}

}  // namespace tslctl

#include "qclsim/ImageLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "qclsim/PhoneModel.h"
#include "qclsim/QclSimControl.h"

namespace tsl::qclsim {

namespace {

constexpr long kDefaultWaitMs = 5000;
constexpr auto kPoll = std::chrono::milliseconds(20);

std::chrono::milliseconds LockWait() {
  if (const char* text = std::getenv(kQclSimLockWaitVariable)) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value >= 0) return std::chrono::milliseconds(value);
  }
  return std::chrono::milliseconds(kDefaultWaitMs);
}

int OpenLockFile(const std::string& imagePath) {
  const int fd = ::open((imagePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  // Where no lock file can be made, no save can replace the image either: the image is the lock.
  return ::open(imagePath.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

void CImageLock::Acquire(const std::string& imagePath) {
  Release();
  const int fd = OpenLockFile(imagePath);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return;  // no folder, so no image: reading it tells the user that
    throw CSimError(HRESULT_FROM_WIN32(Win32FromErrno(err)),
                    "phone image " + imagePath + ": cannot lock: " + std::strerror(err));
  }
  const auto deadline = std::chrono::steady_clock::now() + LockWait();
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      if (err == EWOULDBLOCK) {
        throw CSimError(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), "the phone is in use by another program");
      }
      throw CSimError(HRESULT_FROM_WIN32(Win32FromErrno(err)),
                      "phone image " + imagePath + ": cannot lock: " + std::strerror(err));
    }
    std::this_thread::sleep_for(kPoll);
  }
  fd_ = fd;
}

void CImageLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor lets the lock go
  fd_ = -1;
}

}  // namespace tsl::qclsim

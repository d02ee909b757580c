// The one connection a phone has: while a process has a phone image attached it holds an
// exclusive lock on a file beside the image ("<image>.lock"). The image itself is replaced by a
// rename at every save, so a lock on it would be left on the old file; the lock file stays.
#pragma once

#include <string>
#include <utility>

namespace tsl::qclsim {

class CImageLock {
 public:
  CImageLock() = default;
  ~CImageLock() { Release(); }
  CImageLock(const CImageLock&) = delete;
  CImageLock& operator=(const CImageLock&) = delete;

  // Takes the lock of the image at `imagePath`, waiting up to the time in TSL_PHONE_LOCK_WAIT_MS
  // (default 5000) for another process to let go; throws CSimError when it does not.
  void Acquire(const std::string& imagePath);
  void Release();
  bool Held() const { return fd_ >= 0; }
  // Hands a held lock from one owner to another without letting it go.
  void Swap(CImageLock& other) noexcept { std::swap(fd_, other.fd_); }

 private:
  int fd_ = -1;
};

}  // namespace tsl::qclsim

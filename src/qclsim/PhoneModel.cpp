#include "qclsim/PhoneModel.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "platform/messages.h"

#include "qclsim/OperationTable.h"
#include "qclsim/QclSimControl.h"

namespace tsl::qclsim {

namespace {

std::string ImageMessage(const std::string& path, const std::string& problem) {
  return "phone image " + path + ": " + problem;
}

HRESULT FileError(int err) { return HRESULT_FROM_WIN32(Win32FromErrno(err)); }

// The file is read whole and parsed from the one buffer: far quicker than parsing from a stream.
std::string ReadImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int err = errno;
    throw CSimError(FileError(err), ImageMessage(path, std::string("cannot open: ") + std::strerror(err)));
  }
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // One read for the size the file had; whatever it has beyond that follows.
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), size);
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    const int err = errno;
    throw CSimError(FileError(err), ImageMessage(path, std::string("cannot read: ") + std::strerror(err)));
  }
  return text;
}

Json ParseImage(const std::string& path, std::string text, const CImageParser& parser) {
  try {
    return parser.Parse(text);
  } catch (const Json::exception& e) {
    throw CSimError(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), ImageMessage(path, std::string("not valid JSON: ") + e.what()));
  }
}

// The faultable name of the image's save, so that tests can make a save fail as a full disk or
// a folder that cannot be written would.
constexpr std::string_view kSaveOperation = "PhoneImage.Save";
const COperationTable kOperations{kSaveOperation};

[[noreturn]] void FailSave(const std::string& path, HRESULT hr, const std::string& reason, LONG adapterError) {
  throw CSaveError(hr, ImageMessage(path, "cannot save: " + reason), adapterError);
}

[[noreturn]] void FailSave(const std::string& path, int err) {
  FailSave(path, FileError(err), std::strerror(err), QCLSIM_ERROR_NOT_SAVED);
}

// A name beside the image that another program cannot guess and put a file or link at first.
std::string TemporaryName(const std::string& path) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = path + ".";
  for (int i = 0; i < 16; ++i) name += kLetters[pick(random)];
  return name + ".tmp";
}

// The new image goes to a temporary file beside the old one, made by this process alone (never
// through a link), with the old image's permissions (0600 for a new one), and then replaces it
// by a rename, so a reader (or a crash at any moment) sees the old image or the new, never a
// mix. The text reaches the file in pieces as it is made, so the image is never whole in memory.
void WriteImageAtomically(const std::string& path, const std::function<void(CImageWriter&)>& write) {
  mode_t mode = 0600;
  if (struct stat old{}; ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 0777;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = TemporaryName(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) FailSave(path, errno);
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    FailSave(path, err);
  };
  if (::fchmod(fd, mode) != 0) fail(errno);  // the umask does not narrow the image's mode
  auto put = [&](std::string_view text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      done += static_cast<std::size_t>(n);
    }
  };
  try {
    std::string buffer;
    CImageWriter out(buffer, put);
    write(out);
    buffer += '\n';
    out.Flush();
  } catch (const CSimError&) {
    throw;
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    FailSave(path, err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    FailSave(path, err);
  }
  // The rename itself lasts once the folder is on the disk.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// A held image is known by its file, whatever path names it: a second lock of this process on
// the same file would wait for the first.
std::string LockKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

}  // namespace

namespace {
thread_local bool saveErrorReported = false;
}  // namespace

void ReportSaveError(const CSaveError& error) {
  tsl::com::ComPtr<ICreateErrorInfo> info;
  if (FAILED(CreateErrorInfo(&info))) return;
  info->SetSource(Utf8ToUtf16(kQclSimTerminalManagerProgId).c_str());
  info->SetDescription(Utf8ToUtf16(error.what()).c_str());
  SetErrorInfo(0, info.As<IErrorInfo>().Get());
  saveErrorReported = true;
}

void ForgetSaveError() {
  if (!saveErrorReported) return;
  saveErrorReported = false;
  SetErrorInfo(0, nullptr);
}

CPhoneModel& CPhoneModel::Instance() {
  static CPhoneModel model;
  return model;
}

CPhoneModel::CPhoneModel() {
  if (const char* path = std::getenv(kQclSimImageVariable)) imagePath_ = path;
}

CPhoneModel::~CPhoneModel() {
  std::lock_guard lock(mutex_);
  SaveQuietly();
  imageLock_.Release();
  heldLocks_.clear();
}

void CPhoneModel::CountCall(std::string_view operation) {
  CountSlot& slot = countCache_[(reinterpret_cast<std::uintptr_t>(operation.data()) >> 4) % countCache_.size()];
  // The text is compared too: another name may lie where a name once lay.
  if (slot.text == operation.data() && *slot.name == operation) {
    ++*slot.count;
    return;
  }
  // A name counted before has been checked: every call but the first of each is one lookup.
  auto it = callCounts_.find(operation);
  if (it != callCounts_.end()) {
    ++it->second;
  } else {
    COperationTable::Check(operation);
    it = callCounts_.emplace(operation, 1).first;
  }
  slot = CountSlot{operation.data(), &it->first, &it->second};
}

LONG CPhoneModel::CallCount(const std::string& operation) const {
  const auto it = callCounts_.find(operation);
  return it == callCounts_.end() ? 0 : it->second;
}

LONG CPhoneModel::DelayOf(std::string_view operation) const {
  const LONG control = controlFaults_.DelayOf(operation);
  return control > 0 ? control : imageFaults_.DelayOf(operation);
}

std::optional<Fault> CPhoneModel::TakeFault(std::string_view operation) {
  if (auto fault = controlFaults_.TakeFault(operation)) return fault;
  return imageFaults_.TakeFault(operation);
}

void CPhoneModel::ClearFaults() {
  controlFaults_.Clear();
  imageFaults_.Clear();
}

void CPhoneModel::SetImagePath(const std::string& path) {
  std::lock_guard lock(mutex_);
  imagePath_ = path;
}

std::string CPhoneModel::ImagePath() {
  std::lock_guard lock(mutex_);
  return imagePath_;
}

bool CPhoneModel::Attach() {
  std::lock_guard lock(mutex_);
  if (state_) {
    notifier_.PostAttached(state_->Get<CIdentitySection>().productCode);
    return false;
  }
  if (imagePath_.empty()) {
    throw CSimError(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "no phone image is configured (set " +
                                                                  std::string(kQclSimImageVariable) + ")");
  }
  // Another process with the image attached would save over what this one writes.
  TakeImageLock();
  PhoneState state;
  try {
    CImageParser parser;
    state.Capture(parser);
    state.Load(ParseImage(imagePath_, ReadImage(imagePath_), parser));
  } catch (const CImageError& e) {
    LetImageLockGo();
    throw CSimError(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), ImageMessage(imagePath_, e.what()));
  } catch (...) {
    LetImageLockGo();
    throw;
  }
  imageFaults_.Clear();
  state.Get<CFaultsSection>().ApplyTo(imageFaults_);
  state_ = std::move(state);
  changed_ = false;
  saveProven_ = false;
  notifier_.PostAttached(state_->Get<CIdentitySection>().productCode);
  return true;
}

bool CPhoneModel::Remove() {
  std::lock_guard lock(mutex_);
  if (!state_) return false;
  SaveAtEndOfWork();  // before the lock goes, so the next process reads what changed
  state_.reset();
  imageFaults_.Clear();
  LetImageLockGo();
  notifier_.PostRemoved();
  return true;
}

void CPhoneModel::Flush() {
  std::lock_guard lock(mutex_);
  SaveAtEndOfWork();
}

void CPhoneModel::HoldImageLock(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string key = LockKey(path);
  if (heldLocks_.count(key) != 0) return;
  CImageLock& held = heldLocks_[key];
  if (state_ && key == lockKey_) return;  // attached: the removal hands the lock over
  try {
    held.Acquire(path);
  } catch (...) {
    heldLocks_.erase(key);
    throw;
  }
}

void CPhoneModel::ReleaseImageLock(const std::string& path) {
  std::lock_guard lock(mutex_);
  heldLocks_.erase(LockKey(path));
}

void CPhoneModel::TakeImageLock() {
  lockKey_ = LockKey(imagePath_);
  const auto held = heldLocks_.find(lockKey_);
  if (held != heldLocks_.end() && held->second.Held()) {
    imageLock_.Swap(held->second);
  } else {
    imageLock_.Acquire(imagePath_);
  }
}

void CPhoneModel::LetImageLockGo() {
  if (const auto held = heldLocks_.find(lockKey_); held != heldLocks_.end() && !held->second.Held()) {
    held->second.Swap(imageLock_);
  }
  imageLock_.Release();
  lockKey_.clear();
}

void CPhoneModel::Changed(bool now) {
  changed_ = true;
  if (saveProven_ && !now) return;
  SaveLocked();
  saveProven_ = true;
}

void CPhoneModel::SaveLocked() {
  if (!changed_ || !state_) return;
  CountCall(kSaveOperation);
  if (const auto fault = HasFaults() ? TakeFault(kSaveOperation) : std::nullopt) {
    std::string reason = SystemMessageText(static_cast<DWORD>(fault->hr));
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    FailSave(imagePath_, fault->hr, reason.empty() ? "fault " + std::to_string(fault->hr) : reason,
             fault->adapterError);
  }
  WriteImageAtomically(imagePath_, [&](CImageWriter& out) { state_->Save(out); });
  changed_ = false;
  toldFailure_.clear();
}

void CPhoneModel::SaveAtEndOfWork() {
  saveProven_ = false;
  SaveLocked();
}

void CPhoneModel::SaveQuietly() {
  try {
    SaveAtEndOfWork();
  } catch (const CSimError& e) {
    // Once for each failure in a row: the calls that made the changes have failed already.
    if (toldFailure_ != e.what()) std::fprintf(stderr, "qclsim: %s\n", e.what());
    toldFailure_ = e.what();
  }
}

void CPhoneModel::StartNotifications(INotifyTarget* target) {
  notifier_.AddTarget(target);
  std::lock_guard lock(mutex_);
  if (state_) {
    notifier_.PostAttached(state_->Get<CIdentitySection>().productCode, target);
  } else if (!imagePath_.empty()) {
    Attach();
  }
}

void CPhoneModel::StopNotifications(INotifyTarget* target) {
  {
    std::lock_guard lock(mutex_);
    SaveQuietly();
  }
  notifier_.RemoveTarget(target);
}

void CPhoneModel::ObjectCreated(std::thread::id creator) {
  std::lock_guard lock(mutex_);
  ++liveObjects_[creator];
}

void CPhoneModel::ObjectDestroyed(std::thread::id creator) {
  std::lock_guard lock(mutex_);
  const auto it = liveObjects_.find(creator);
  if (it == liveObjects_.end() || --it->second > 0) return;
  liveObjects_.erase(it);
  SaveQuietly();
}

}  // namespace tsl::qclsim

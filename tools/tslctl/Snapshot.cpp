#include "tslctl/Snapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tslctl/BackupFolder.h"
#include "tslctl/Failure.h"

namespace fs = std::filesystem;

namespace tslctl {

fs::path SnapshotRoot() {
  // A relative or empty value is passed over and HOME is tried.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
    return fs::path(state) / "tessel" / "snapshots";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / ".local" / "state" / "tessel" / "snapshots";
  }
  throw CFailure("neither XDG_STATE_HOME nor HOME is set, so there is no place for the snapshot; add --no-snapshot",
                 kExitUsage);
}

fs::path NewSnapshotFolder() {
  const fs::path root = SnapshotRoot();
  MakePrivateFolders(root);
  while (true) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[48];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%09ld", static_cast<long>(now.tv_nsec));
    const fs::path folder = root / stamp;
    if (mkdir(folder.c_str(), 0700) == 0) return folder;
    // Another run took this very nanosecond: the next reading of the clock is later.
    if (errno != EEXIST) throw CFailure("cannot create " + folder.string() + ": " + std::strerror(errno));
  }
}

std::vector<fs::path> SnapshotFolders() {
  std::error_code error;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(SnapshotRoot(), error)) {
    // A name with a leading dot is a run's staging folder, not a snapshot.
    if (entry.is_directory(error) && !entry.is_symlink(error) && !entry.path().filename().string().starts_with(".")) {
      folders.push_back(entry.path());
    }
  }
  // The names are the times they were taken at, written so that their order as text is their order
  // in time.
  std::sort(folders.begin(), folders.end());
  return folders;
}

void PruneSnapshots(const fs::path& keep) {
  const std::vector<fs::path> folders = SnapshotFolders();
  const std::size_t kept = static_cast<std::size_t>(kSnapshotsKept);
  std::error_code error;
  for (std::size_t i = 0; i + kept < folders.size(); ++i) {
    if (folders[i] != keep) fs::remove_all(folders[i], error);
  }
}

}  // namespace tslctl

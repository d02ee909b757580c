/*
 * Picks, creates and thins out the folders that snapshots are saved in. NewSnapshotFolder builds
 * on SnapshotRoot and MakePrivateFolders and returns a folder it has just created; PruneSnapshots
 * lists the same root and takes the folder to spare as `keep`.
 */
#include "tslctl/Snapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tslctl/Failure.h"

namespace fs = std::filesystem;

namespace tslctl {

namespace {

// Creates each missing folder of `path` with 0700: snapshots hold settings such as passwords.
void MakePrivateFolders(const fs::path& path) {
  fs::path partial;
  for (const fs::path& piece : path) {
    partial /= piece;
    // EEXIST is accepted, and a folder that was already there keeps its mode.
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      throw CFailure("cannot create " + partial.string() + ": " + std::strerror(errno));
    }
  }
}

}  // namespace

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
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1;; ++n) {
    const fs::path folder = root / (n == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(n));
    // mkdir is itself the test for a free name, so two runs within one second get different
    // folders, the second with "-2" added.
    if (mkdir(folder.c_str(), 0700) == 0) return folder;
    if (errno != EEXIST) throw CFailure("cannot create " + folder.string() + ": " + std::strerror(errno));
  }
}

void PruneSnapshots(const fs::path& keep) {
  std::error_code error;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(SnapshotRoot(), error)) {
    if (entry.is_directory(error)) folders.push_back(entry.path());
  }
  // The names are dates and times, so their order is their age.
  std::sort(folders.begin(), folders.end());
  const std::size_t kept = static_cast<std::size_t>(kSnapshotsKept);
  // Written as a sum because the sizes are unsigned: with 4 folders, size minus kept would wrap
  // round. With 12, the first two are up for removal.
  for (std::size_t i = 0; i + kept < folders.size(); ++i) {
    if (folders[i] != keep) fs::remove_all(folders[i], error);
  }
}

}  // namespace tslctl

// Snapshots: before a restore or an erase changes the phone, what it replaces is saved as a backup of
// its own under $XDG_STATE_HOME/tessel/snapshots/DATE-TIME/, so that the change can be undone.
#pragma once

#include <filesystem>
#include <vector>

namespace tslctl {

inline constexpr int kSnapshotsKept = 10;

// $XDG_STATE_HOME/tessel/snapshots, else ~/.local/state/tessel/snapshots. Throws CFailure when
// neither variable is set.
std::filesystem::path SnapshotRoot();
// A new, empty snapshot folder (0700, as are the folders above it that it creates), named by the
// local date and time to the nanosecond, so that names sort by time and none is used twice.
// Throws CFailure.
std::filesystem::path NewSnapshotFolder();
// The snapshot folders, oldest first by the time each was taken.
std::vector<std::filesystem::path> SnapshotFolders();
// Removes the oldest snapshots beyond the last kSnapshotsKept; never `keep`.
void PruneSnapshots(const std::filesystem::path& keep);

}  // namespace tslctl

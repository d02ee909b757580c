#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "tslctl/Snapshot.h"

namespace fs = std::filesystem;

namespace tslctl {
namespace {

// Many changes within one second: every snapshot gets a name of its own, the names sort as the
// snapshots were taken, and pruning keeps the newest ones, so that an undo command printed by
// the one before last still finds its snapshot.
TEST(SnapshotTest, SnapshotsTakenAtOnceHaveTheirOwnNamesInTheirOrderAndTheNewestStay) {
  char pattern[] = "/tmp/tslctl_snapshots_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path state = pattern;
  const char* before = std::getenv("XDG_STATE_HOME");
  const std::string saved = before != nullptr ? before : "";
  setenv("XDG_STATE_HOME", state.c_str(), 1);

  std::vector<fs::path> taken;
  for (int i = 0; i < 13; ++i) {
    taken.push_back(NewSnapshotFolder());
    PruneSnapshots(taken.back());
  }
  EXPECT_EQ(std::set<fs::path>(taken.begin(), taken.end()).size(), taken.size());
  EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
  const std::vector<fs::path> kept = SnapshotFolders();
  EXPECT_EQ(kept, std::vector<fs::path>(taken.end() - kSnapshotsKept, taken.end()));

  if (before != nullptr) setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else unsetenv("XDG_STATE_HOME");
  std::error_code error;
  fs::remove_all(state, error);
}

}  // namespace
}  // namespace tslctl

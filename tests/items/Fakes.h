// Test doubles of the engine side: a task host that answers selection and support per PIT and
// records what the items report, a file load listener that records what was loaded, and a
// scratch directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "items/FileLoadListener.h"
#include "taskapi/TaskHost.h"

class FakeHost : public ITaskHost {
 public:
  std::set<int> unsupported, unselected;
  bool nothingSelected = false;
  std::vector<std::pair<HRESULT, int>> adapterErrors, comErrors;
  std::vector<int> progress, supportAsked, inMemory;

  void OnAdapterError(HRESULT hr, int pit) override { adapterErrors.emplace_back(hr, pit); }
  void OnComError(const _com_error& e, int pit) override { comErrors.emplace_back(e.Error(), pit); }
  void OnProgress(CTaskContext&, int pit) override { progress.push_back(pit); }
  bool QuerySelected(int pit, bool& out) override {
    out = !nothingSelected && !unselected.count(pit);
    return true;
  }
  bool QuerySupported(int pit, bool& out) override {
    supportAsked.push_back(pit);
    out = !unsupported.count(pit);
    return true;
  }
  void SetInMemory(int pit) override { inMemory.push_back(pit); }
  std::optional<LONG> GetSimCapacity(CTaskContext&) override { return std::nullopt; }
};

class RecordingListener : public IFileLoadListener {
 public:
  std::vector<int> marked;
  void MarkInMemory(int pit) override { marked.push_back(pit); }
};

// A directory of its own for each test, removed with its files afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "items-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : throw std::runtime_error("no scratch directory");
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

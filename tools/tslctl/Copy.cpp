#include "tslctl/Copy.h"

#include <stdlib.h>

#include <algorithm>
#include <set>

#include "tslctl/BackupComparison.h"
#include "tslctl/BackupContents.h"
#include "tslctl/Install.h"
#include "tslctl/Interrupt.h"
#include "tslctl/Run.h"

namespace fs = std::filesystem;

namespace tslctl {

namespace {

// Both phones stay this program's for the whole copy, across its switches from one to the other.
class CHeldPhones {
 public:
  CHeldPhones(IQclSimControl& sim, std::vector<fs::path> images) : sim_(sim), images_(std::move(images)) {
    for (const fs::path& image : images_) {
      if (const HRESULT hr = sim_.HoldImageLock(BSTR(Utf8ToUtf16(image.string()))); FAILED(hr)) {
        Release();
        throw CFailure("cannot hold the phone " + image.string() + ": " + FailureText(hr));
      }
    }
  }
  ~CHeldPhones() { Release(); }
  CHeldPhones(const CHeldPhones&) = delete;
  CHeldPhones& operator=(const CHeldPhones&) = delete;

 private:
  void Release() {
    for (const fs::path& image : images_) sim_.ReleaseImageLock(BSTR(Utf8ToUtf16(image.string())));
  }

  IQclSimControl& sim_;
  std::vector<fs::path> images_;
};

// The catalogue's leaves below `chosen` for which `keep` holds, in catalogue order.
template <class Keep>
std::vector<LONG> Leaves(const std::vector<LONG>& chosen, Keep keep) {
  std::vector<LONG> leaves = LeavesOf(chosen);
  std::erase_if(leaves, [&](LONG id) { return !keep(id); });
  return leaves;
}

// The switch from one phone to the other: the removal it makes is no news to the person.
void SwitchTo(Run& run, const fs::path& image) {
  run.console.ExpectRemoval();
  if (const HRESULT hr = run.session.AttachPhone(image); FAILED(hr)) {
    throw CFailure("cannot attach the phone " + image.string() + ": " + FailureText(hr));
  }
}

void SelectOnly(Run& run, const std::vector<LONG>& items) {
  Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
  run.Select(items);
}

}  // namespace

int Copy(const Options& options) {
  const std::vector<LONG> chosen = ItemsOption(options, {TSL_ENG_ITEM_PHONE});
  bool madeCopy = false;
  const fs::path from = fs::absolute(options.from);
  const fs::path to = PhoneImage(options.to.empty() ? options.phone : options.to, madeCopy);
  if (madeCopy && !options.quiet) std::fprintf(stderr, "tslctl: first use: made the phone %s from the demo phone\n", to.c_str());
  std::error_code error;
  if (fs::equivalent(from, to, error)) throw CFailure("copy: --from and --to name the same phone, " + to.string(), kExitUsage);
  RequireAnswerer(options, "copy");
  // The session starts on the first phone; the second one is named for the put-back command.
  Options first = options;
  first.phone = from.string();
  Options second = options;
  second.phone = to.string();
  Run run(first);
  const CHeldPhones held(run.session.Sim(), {from, to});

  // What is written: the chosen items both phones have, leaf by leaf, so that the second phone
  // keeps what the first one has no place for.
  const std::vector<LONG> fromSupport = run.Query(&ITSLEngine::QuerySupport, TSL_ENG_ITEM_PHONE);
  SwitchTo(run, to);
  const std::vector<LONG> toSupport = run.Query(&ITSLEngine::QuerySupport, TSL_ENG_ITEM_PHONE);
  const auto on = [](const std::vector<LONG>& support) {
    return [&support](LONG id) { return std::find(support.begin(), support.end(), id) != support.end(); };
  };
  std::vector<LONG> items = Leaves(chosen, [&](LONG id) { return on(fromSupport)(id) && on(toSupport)(id); });
  const std::vector<LONG> onlySecond = Leaves(chosen, [&](LONG id) { return !on(fromSupport)(id) && on(toSupport)(id); });
  std::vector<LONG> onlyFirst = Leaves(chosen, [&](LONG id) { return on(fromSupport)(id) && !on(toSupport)(id); });
  // What the second phone only reads is as good as no place for it.
  for (const LONG leaf : run.TakeReadOnly(items)) onlyFirst.push_back(leaf);
  if (items.empty()) {
    throw CFailure("copy: the two phones have none of " + Names(chosen) + " in common; nothing was copied");
  }

  // What the second phone holds of them now: in the snapshot, or (a dry run, or no snapshot but a
  // question to ask) in the work folder.
  const CWorkFolder work;
  std::optional<SavedSnapshot> snapshot;
  std::optional<fs::path> currentDir;
  if (!options.noSnapshot && !options.dryRun) {
    snapshot = TakeSnapshot(run, Condensed(WholeUnits(items)), "copy");
    currentDir = snapshot->dir;
  } else if (options.dryRun || !options.yes) {
    currentDir = work.Path() / "current";
    ReadBeforeChange(run, *currentDir, Condensed(WholeUnits(items)), "copy");
  }

  // Also read is what the second phone has no place for, so that the summary can name what of it
  // the first phone holds.
  std::vector<LONG> read = items;
  read.insert(read.end(), onlyFirst.begin(), onlyFirst.end());
  SwitchTo(run, from);
  SelectOnly(run, read);
  const std::size_t errorsBefore = run.console.ErrorItems().size();
  if (const int status = run.Task(&ITSLEngine::ReadPhone, "the read of " + from.string()); status != kExitOk) {
    run.console.Message("tslctl: nothing was changed on " + to.string());
    return status;
  }
  std::vector<LONG> errors = run.console.ErrorItems();
  errors.erase(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore));
  std::erase_if(errors, [&](LONG e) { return InAny(e, onlyFirst); });  // not written anyway
  const std::vector<LONG> inMemory = run.ReadItems(read);
  // Only what the first phone's read holds whole is written: an item read with errors would
  // replace the second phone's with a piece of it (unless --partial), and one whose read failed
  // would only empty it there.
  std::vector<LONG> leftOut;
  std::erase_if(items, [&](LONG id) {
    const bool read = std::find(inMemory.begin(), inMemory.end(), id) != inMemory.end();
    const bool hadErrors = std::any_of(errors.begin(), errors.end(), [&](LONG e) { return e >= 0 && IsInSubtree(id, e); });
    const bool drop = hadErrors && (!read || !options.partial);
    if (drop) leftOut.push_back(id);
    return drop;
  });
  SaveBackup(run, work.Path() / "read", inMemory, {}, true, "copy");
  if (items.empty() || Interrupted()) {
    if (snapshot) DropSnapshot(*snapshot);
    run.console.Message("tslctl: nothing was changed on " + to.string() +
                        (Interrupted() ? "" : ": every item had read errors (add --partial to copy them anyway)"));
    return Interrupted() ? kExitInterrupted : kExitFailure;
  }
  std::vector<std::string> lines;
  const RecordCounts fromCounts = CountFolder(work.Path() / "read");
  std::optional<RecordCounts> currentCounts;
  if (currentDir) currentCounts = CountFolder(*currentDir);
  for (const LONG item : ListedItems(items)) {
    const std::string fromText = std::to_string(CountFor(fromCounts, item)) + " from " + from.string();
    lines.push_back(ItemName(item) + ": " +
                    (currentCounts ? std::to_string(CountFor(*currentCounts, item)) + " on " + to.string() +
                                         " will be replaced by " + fromText
                                   : "what " + to.string() + " holds will be replaced by " + fromText));
  }
  if (!GoAhead(options, "Copy onto the phone " + to.string() + ":", lines)) {
    if (snapshot) DropSnapshot(*snapshot);
    if (options.dryRun) return kExitOk;
    std::fprintf(stderr, "Nothing copied.\n");
    return kExitFailure;
  }
  if (snapshot) KeepSnapshot(*snapshot);

  SwitchTo(run, to);
  SelectOnly(run, items);
  run.console.Message("tslctl: writing to " + to.string() + " what was read from " + from.string());
  if (const int status = run.Task(&ITSLEngine::WritePhone, "the write"); status != kExitOk) {
    TellSnapshot(run, second, snapshot);
    return status;
  }

  // What the second phone holds now, against what was read from the first.
  SelectOnly(run, items);
  if (const int status = run.Task(&ITSLEngine::ReadPhone, "the check of " + to.string()); status != kExitOk) {
    run.console.Message("tslctl: the copy was written, but what the second phone took could not be checked");
    TellSnapshot(run, second, snapshot);
    return status;
  }
  SaveBackup(run, work.Path() / "written", run.Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE), {}, true, "copy");
  std::vector<std::string> differences;
  for (const BackupFile& part : BackupFiles()) {
    if (std::none_of(items.begin(), items.end(), [&](LONG i) { return IsInSubtree(i, part.item); })) continue;
    for (std::string& line : CompareBackupFile(work.Path() / "read", work.Path() / "written", part.fileName)) {
      differences.push_back(std::move(line));
    }
  }

  run.console.Summary("Copied " + Names(Condensed(items)) + " from " + from.string() + " to " + to.string() + "; " +
                      std::to_string(run.console.ItemErrors()) + " error(s)");
  if (differences.empty()) {
    run.console.Summary("The second phone gave everything back as it was read.");
  } else {
    run.console.Summary("Not as it was read from the first phone:");
    for (const std::string& line : differences) run.console.Summary("  " + line);
  }
  std::vector<LONG> unwritten;
  std::copy_if(onlyFirst.begin(), onlyFirst.end(), std::back_inserter(unwritten), [&](LONG id) {
    return std::find(inMemory.begin(), inMemory.end(), id) != inMemory.end();
  });
  if (!unwritten.empty()) {
    run.console.Summary("Not copied, as the second phone has no place for them: " + Names(Condensed(unwritten)));
  }
  if (!onlySecond.empty()) {
    run.console.Summary("Left as they were on the second phone, as the first one has none: " + Names(Condensed(onlySecond)));
  }
  int result = run.ItemStatus("copied");
  if (!leftOut.empty()) {
    run.console.Message("tslctl: not copied: " + Names(Condensed(leftOut)) +
                        " (read with errors; its data on the second phone stays as it is" +
                        (options.partial ? ")" : "; add --partial to copy what was read of it)"));
    result = kExitFailure;
  }
  if (result != kExitOk) {
    TellSnapshot(run, second, snapshot);
  } else if (snapshot) {
    run.console.Summary("To undo: " + PutBackCommand(second, *snapshot));
  }
  return result;
}

}  // namespace tslctl

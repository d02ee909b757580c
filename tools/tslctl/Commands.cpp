/*
 * Runs the commands of tslctl. RunCommand hands the parsed options to one function per command,
 * which returns the exit code of the program or throws CFailure with one. A command that changes
 * the phone first settles its items, then reads what it will touch into a snapshot or a work
 * folder, shows what would change and asks, and only then erases or writes. Every path to a backup
 * folder goes from the engine's memory through SaveBackup, which also keeps the manifest in step.
 * The steps of a run share one engine, so its selection and its memory must be cleared between one
 * task and the next.
 */
#include "tslctl/Commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "platform/registry.h"
#include "tslformat/Pits.h"
#include "tslctl/BackupComparison.h"
#include "tslctl/BackupContents.h"
#include "tslctl/BackupFolder.h"
#include "tslctl/Console.h"
#include "tslctl/Merge.h"
#include "tslctl/Copy.h"
#include "tslctl/Export.h"
#include "tslctl/Import.h"
#include "tslctl/Failure.h"
#include "tslctl/Install.h"
#include "tslctl/Items.h"
#include "tslctl/Manifest.h"
#include "tslctl/Script.h"
#include "tslctl/ScriptLine.h"
#include "tslctl/Session.h"
#include "tslctl/Run.h"
#include "tslctl/Snapshot.h"

namespace fs = std::filesystem;

namespace tslctl {

namespace {

// The complete backup files present in dir.
std::vector<ChosenFile> PresentFiles(const fs::path& dir) {
  // The files come in the order of BackupFiles(), under their complete names only. An error from
  // fs::exists counts as absent, so a folder that cannot be looked into gives an empty list and no
  // exception.
  std::vector<ChosenFile> files;
  std::error_code error;
  for (const BackupFile& file : BackupFiles()) {
    if (fs::exists(dir / file.fileName, error)) files.push_back({file.item, file.fileName});
  }
  return files;
}

// Whether any of `errorItems` lies below `top`.
bool HadErrors(const std::vector<LONG>& errorItems, LONG top) {
  return std::any_of(errorItems.begin(), errorItems.end(), [&](LONG item) { return IsInSubtree(item, top); });
}

// The names in dir.
std::set<std::string> FileNames(const fs::path& dir) {
  // A folder that cannot be opened gives an empty set, because the iterator then starts at its
  // end.
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) names.insert(entry.path().filename().string());
  return names;
}

// The backup files a restore of dir loads, each checked against dir's manifest first: a file
// that does not match stops the restore before anything reaches the phone. `leftOut` receives
// the partial files passed over.
std::vector<ChosenFile> ChooseRestoreFiles(const fs::path& dir, bool partial, std::vector<std::string>& leftOut,
                                           const std::optional<Manifest>& manifest) {
  // A missing manifest only warns: the files are still held to being regular files inside the
  // folder, but nothing can be said about their contents.
  if (!manifest) {
    std::fprintf(stderr, "tslctl: warning: %s has no %s (an older backup, or files saved by the engine alone), so "
                 "its files cannot be checked\n", dir.c_str(), kManifestName);
  }
  std::vector<ChosenFile> chosen;
  std::error_code error;
  for (const BackupFile& file : BackupFiles()) {
    const std::string complete = file.fileName;
    const std::string partialName = PartialName(complete);
    std::string name;
    // With --partial the partial file wins even when a complete one lies beside it. Without it the
    // complete file wins and the partial one is not mentioned; a partial file is reported as left
    // out only when it is the sole file of its part.
    if (partial && fs::exists(dir / partialName, error)) {
      name = partialName;
    } else if (fs::exists(dir / complete, error)) {
      name = complete;
    } else if (fs::exists(dir / partialName, error)) {
      leftOut.push_back(partialName);
      std::fprintf(stderr, "tslctl: %s is a partial backup (its read had errors) and is not restored; add --partial "
                   "to restore it anyway\n", (dir / partialName).c_str());
    }
    // Empty when the part has no file at all, and also when its only file is the partial one just
    // left out.
    if (name.empty()) continue;
    // This comes before CheckFile, so that a link or a FIFO under the name is refused before the
    // file is compared with the manifest.
    if (const std::string problem = ProblemReading(dir, name); !problem.empty()) {
      throw CFailure("restore: " + (dir / name).string() + ": " + problem + ". Nothing was written to the phone");
    }
    if (manifest) {
      // A file the manifest does not name is still restored after this warning. The loop below
      // then finds no entry for it, unless other files are recorded as belonging to it.
      if (manifest->Find(name) == nullptr) {
        std::fprintf(stderr, "tslctl: warning: %s is not named in %s, so it cannot be checked\n",
                     (dir / name).c_str(), kManifestName);
      }
      // Entries are matched by the part they belong to, not by their own name, so the sound files
      // saved with a backup file are checked along with it. Damage in a part that is not being
      // restored does not stop the restore.
      for (const auto* list : {&manifest->files, &manifest->partial}) {
        for (const ManifestFile& entry : *list) {
          if (entry.part != name) continue;
          if (const std::string problem = CheckFile(dir, entry); !problem.empty()) {
            throw CFailure("restore: " + (dir / entry.name).string() + " does not match the backup's " +
                           kManifestName + ": " + problem + ". Nothing was written to the phone; `tslctl verify " +
                           dir.string() + "` checks every file of the backup");
          }
        }
      }
    }
    chosen.push_back({file.item, name});
  }
  // Also reached when the folder holds nothing but partial files and --partial was not given.
  if (chosen.empty()) throw NoBackupFiles(dir);
  return chosen;
}

}  // namespace

// Only failure codes throw. A success code other than S_OK, such as S_FALSE, passes unnoticed, so
// a caller that needs to tell them apart must look at the result itself.
void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw CFailure(what + ": " + FailureWithCode(hr));
}

// For text shown to a person: {"a", "b"} becomes "a, b", and an empty list becomes the word
// "nothing" so that a sentence built around it still reads. ItemListText gives the form the
// command line takes.
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text.empty() ? "nothing" : text;
}

std::string Names(const std::vector<LONG>& items) {
  std::vector<std::string> names;
  for (const LONG item : items) names.push_back(ItemName(item));
  return Join(names);
}

// The fallback counts only when --items was not given. A list that cannot be parsed ends the
// command as a usage error and is not replaced by the fallback.
std::vector<LONG> ItemsOption(const Options& options, std::vector<LONG> fallback) {
  if (!options.hasItems) return fallback;
  std::vector<LONG> items;
  std::string error;
  if (!ParseItemList(options.items, items, error)) throw CFailure(error, kExitUsage);
  return items;
}

// Returns the failure for the caller to throw. The tests go from the folder missing, to not being
// a folder, to holding no backup file, so the message names the first thing that is wrong.
CFailure NoBackupFiles(const fs::path& dir) {
  std::error_code error;
  if (!fs::exists(dir, error)) return CFailure("no folder " + dir.string());
  if (!fs::is_directory(dir, error)) return CFailure(dir.string() + " is not a folder");
  std::vector<std::string> names;
  for (const BackupFile& file : BackupFiles()) names.push_back(file.fileName);
  return CFailure("no backup files in " + dir.string() + " (looked for " + Join(names) + ")");
}

namespace {

// The folders a backup made (0700), taken away again while empty unless the backup kept them: a
// read that fails or ends early leaves no trace.
class CMadeFolders {
 public:
  explicit CMadeFolders(const fs::path& dir) : dir_(dir), topmost_(MakePrivateFolders(dir)) {}
  CMadeFolders(const CMadeFolders&) = delete;
  CMadeFolders& operator=(const CMadeFolders&) = delete;
  ~CMadeFolders() {
    if (kept_ || topmost_.empty()) return;
    std::error_code error;
    // Goes up from the folder to the topmost one that was made, removing each. If /a was there and
    // /a/b/c was asked for, topmost_ is /a/b: c goes, then b, and /a is not touched. fs::remove
    // does not remove a folder with something in it, so the walk ends at the first one in use.
    for (fs::path p = fs::absolute(dir_, error).lexically_normal(); !p.empty(); p = p.parent_path()) {
      if (!fs::remove(p, error) || p == topmost_) break;
    }
  }
  void Keep() { kept_ = true; }
  bool Made() const { return !topmost_.empty(); }

 private:
  fs::path dir_;
  fs::path topmost_;
  bool kept_ = false;
};

}  // namespace

namespace {

// What a part's file holds, leaf by leaf, as the read that made it found it: a leaf is whole only
// when no error event named it or an item above it.
void RecordItems(ManifestFile& entry, LONG part, const std::vector<LONG>& memory, const std::vector<LONG>& errorItems) {
  // Tells a later restore to go by the lists below, even when all three stay empty, and not to
  // read the file's records to find out what it holds.
  entry.knowsItems = true;
  // A contact without further numbers marks no such numbers in memory, yet the contacts were read.
  const std::vector<LONG> inMemory = WholeUnits(memory);
  // The subtree test runs the other way round from HadErrors: there an error below a file's item
  // makes the whole file partial, here an error on an item above a leaf spoils that leaf. Negative
  // entries are skipped.
  const auto hadError = [&](LONG leaf) {
    return std::any_of(errorItems.begin(), errorItems.end(), [&](LONG e) { return e >= 0 && IsInSubtree(leaf, e); });
  };
  // Each leaf of the part ends in at most one list. In memory without an error it is whole, in
  // memory with an error it goes to partialItems, and not in memory with an error it is failed. A
  // leaf neither in memory nor in error is not recorded, so PlanRestore later takes it as not held
  // by the backup.
  for (const LONG leaf : LeavesOf({part})) {
    const bool read = std::find(inMemory.begin(), inMemory.end(), leaf) != inMemory.end();
    if (read) {
      (hadError(leaf) ? entry.partialItems : entry.whole).push_back(leaf);
    } else if (hadError(leaf)) {
      entry.failed.push_back(leaf);
    }
  }
}

}  // namespace

// Saves what the engine already has in memory; it reads nothing from the phone's data itself.
// `inMemory` decides which parts get a file and `errorItems` which of those are saved under their
// partial name. A caller that already holds the folder passes its Write lock in `held`; otherwise
// the folder is made and locked here for the length of the call.
WrittenBackup SaveBackup(Run& run, const fs::path& dir, const std::vector<LONG>& inMemory,
                         const std::vector<LONG>& errorItems, bool privateFiles, const std::string& command,
                         CFolderLock* held) {
  std::error_code error;
  // Must be declared before the staged backup, which keeps a reference to the lock. Locals are
  // destroyed in reverse order, so the staging folder is cleaned up while the lock is still held.
  std::optional<CFolderLock> own;
  if (held == nullptr) {
    MakePrivateFolders(dir);
    held = &own.emplace(dir, FolderAccess::Write);
  }
  // The new backup is written beside the folder and swapped in whole at the end, so that a run
  // killed on the way leaves the earlier backup as it was.
  CStagedBackup staged(*held);
  const fs::path work = staged.WorkDir();
  Manifest manifest;
  try {
    // The earlier manifest is the starting point, since this run may save only some of the parts.
    // The files of the other parts stay in the folder, and their entries must stay with them.
    if (std::optional<Manifest> earlier = ReadManifest(work)) manifest = std::move(*earlier);
  } catch (const CFailure& failure) {
    run.console.Message(std::string("tslctl: warning: ") + failure.what() + "; writing a new one");
  }
  BSTR phoneId, phoneType;
  MediaType media = MEDIA_UNKNOWN;
  // A phone that does not tell its identity does not stop the save; the manifest then keeps the
  // values it started with.
  if (SUCCEEDED(run.Engine().GetPhoneInfo(&phoneId, &phoneType, &media))) {
    manifest.phoneId = Utf16ToUtf8(phoneId.str());
    manifest.productCode = Utf16ToUtf8(phoneType.str());
  }
  manifest.tool = std::string("tslctl ") + TSLCTL_VERSION;
  manifest.date = NowText();
  manifest.command = command;
  // Backups hold passwords: only their owner reads them, and a backup is read-only as the engine
  // makes its files.
  const fs::perms fileMode = privateFiles ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::owner_read;

  WrittenBackup written;
  // What the folder holds before each save: the listing after the previous one.
  std::set<std::string> before = FileNames(work);
  for (const BackupFile& file : BackupFiles()) {
    // A part with nothing in memory is passed over, so its earlier file and manifest entry stay as
    // they were.
    if (std::none_of(inMemory.begin(), inMemory.end(), [&](LONG i) { return IsInSubtree(i, file.item); })) continue;
    const bool partial = HadErrors(errorItems, file.item);
    // A read with errors goes under a name of its own and into a list of its own. The complete
    // file of an earlier backup is therefore not replaced by one with gaps.
    const std::string name = partial ? PartialName(file.fileName) : file.fileName;
    KillPoint(("before " + name).c_str());
    // The engine writes into the work folder, which may be the staging folder, while the message
    // names the folder the person gave.
    Check(run.Engine().WriteFile(static_cast<TSLEngItem>(file.item), BSTR(Utf8ToUtf16((work / name).string()))),
          "cannot write " + (dir / name).string());
    KillPoint(("after " + name).c_str());
    std::set<std::string> after = FileNames(work);
    // The save may replace sound files beside the backup: the ones gone leave the manifest, the
    // new ones join it as this file's.
    for (const std::string& gone : before) {
      // The name is taken out of both lists, since a sound file may have been recorded with a
      // complete or with a partial file.
      if (after.count(gone) == 0) {
        std::erase_if(manifest.files, [&](const ManifestFile& f) { return f.name == gone; });
        std::erase_if(manifest.partial, [&](const ManifestFile& f) { return f.name == gone; });
      }
    }
    std::vector<ManifestFile>& list = partial ? manifest.partial : manifest.files;
    Manifest::DropPart(list, name);
    // The last argument is the part the entry belongs to. A backup file is its own part, while the
    // sound files added below carry the backup file's name. Verify tells the two apart by this,
    // and a restore uses it to find the files to check.
    list.push_back(DescribeFile(work, name, name));
    RecordItems(list.back(), file.item, inMemory, errorItems);
    for (const std::string& added : after) {
      if (before.count(added) == 0 && added != name && added != kManifestName) {
        list.push_back(DescribeFile(work, added, name));
      }
    }
    // The engine makes its files read-only. For private files the owner's write permission is
    // added, to the backup file and to the sound files recorded with it; a failure to do so is
    // ignored.
    if (privateFiles) {
      for (const ManifestFile& f : list) {
        if (f.part == name) fs::permissions(work / f.name, fileMode, error);
      }
    }
    (partial ? written.partial : written.complete).push_back(file.fileName);
    before = std::move(after);
  }
  KillPoint("before the manifest");
  // The manifest goes last, once every file it describes is in place, and the swap follows it.
  // When anything above throws, Commit is not reached and the staging folder is discarded.
  WriteManifest(work, manifest, fileMode);
  staged.Commit();
  return written;
}

// How the person puts the phone back from a snapshot: the command, with the options that chose
// the phone and the registry, and the items the snapshot holds. Without them the restore would
// write every part the snapshot has a file of, and a part's items the snapshot did not read
// would be erased by it.
std::string PutBackCommand(const Options& options, const SavedSnapshot& snapshot) {
  // The registry and phone paths are made absolute because the line may be pasted in another
  // folder. The items are always spelled out, so the restore touches no more than the snapshot was
  // taken for.
  std::string command = "tslctl";
  std::error_code error;
  // Paths are quoted for a shell: a folder named "a;b" must not run b when the line is pasted.
  if (!options.registry.empty()) command += " --registry " + ShellQuoted(fs::absolute(options.registry, error).string());
  if (!options.phone.empty()) command += " --phone " + ShellQuoted(fs::absolute(options.phone, error).string());
  return command + " restore --items " + ShellQuoted(ItemListText(snapshot.items)) + " " +
         ShellQuoted(snapshot.dir.string());
}

// Joined by commas without spaces, the form --items takes. An empty list gives empty text and not
// the word "nothing", which would be read as an item name.
std::string ItemListText(const std::vector<LONG>& items) {
  std::string text;
  for (const LONG item : items) text += (text.empty() ? "" : ",") + ItemName(item);
  return text;
}

CWorkFolder::CWorkFolder() {
  std::error_code error;
  // mkdtemp writes the chosen name over the X's, so it needs a string it may change, and makes the
  // folder with mode 0700. The error of temp_directory_path is tested first; otherwise an empty
  // path would make the pattern relative to the current folder.
  std::string pattern = (fs::temp_directory_path(error) / "tslctl-work-XXXXXX").string();
  if (error || mkdtemp(pattern.data()) == nullptr) throw CFailure("cannot create a work folder in " + pattern);
  path_ = pattern;
}

CWorkFolder::~CWorkFolder() {
  std::error_code error;
  // The form with an error code is used because a failed removal must not throw out of a
  // destructor.
  fs::remove_all(path_, error);
}

// Reads `items` from the phone, saves them to `dir` and empties the engine's memory again. On
// return the selection is empty too, so the caller must select anew before its own task. Any gap
// in the read throws, since a copy with gaps could not undo the change.
void ReadBeforeChange(Run& run, const fs::path& dir, const std::vector<LONG>& items, const std::string& what) {
  Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
  run.Select(items);
  // The console counts errors over the whole run, so only a rise during this read matters: with 2
  // before and 3 after, the read is refused, while 2 and 2 pass.
  const int errorsBefore = run.console.ItemErrors();
  const int status = run.Task(&ITSLEngine::ReadPhone, "the read before the " + what);
  // An interrupt keeps its own exit code. TakeSnapshot relies on that to pass it on unchanged.
  if (status == kExitInterrupted) {
    throw CFailure("the " + what + " was interrupted before it began; nothing was changed on the phone", kExitInterrupted);
  }
  if (status != kExitOk || run.console.ItemErrors() > errorsBefore) {
    throw CFailure("the phone's current data could not be read in full before the " + what +
                   " (see the errors above); nothing was changed on the phone");
  }
  // The list of error items is empty because a read with errors has already thrown. Every file is
  // thus saved as complete. No lock is passed, so SaveBackup makes and locks the folder itself.
  SaveBackup(run, dir, run.ReadItems(items), {}, true, what);
  // A read of nothing empties the memory, so that what was read here cannot mix with what the
  // change loads.
  Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
  if (run.Task(&ITSLEngine::ReadPhone, "the read before the " + what) != kExitOk) {
    throw CFailure("the memory could not be cleared; nothing was changed on the phone");
  }
}

// Returns only a snapshot that was read in full. Its folder is removed on every way out by
// exception, so that no half-filled snapshot stays among those kept.
SavedSnapshot TakeSnapshot(Run& run, const std::vector<LONG>& items, const std::string& what) {
  SavedSnapshot snapshot{NewSnapshotFolder(), items};
  try {
    ReadBeforeChange(run, snapshot.dir, items, what);
  } catch (const CFailure& failure) {
    DropSnapshot(snapshot);
    // Only a plain failure is reworded to mention --no-snapshot. One with another exit code, such
    // as an interrupt, goes on with its own text and code.
    if (failure.ExitCode() != kExitFailure) throw;
    throw CFailure("the phone's current data could not be read in full for the snapshot the " + what +
                   " takes first (see the errors above); nothing was changed on the phone; add --no-snapshot to go "
                   "ahead without one");
  } catch (...) {
    DropSnapshot(snapshot);
    throw;
  }
  run.console.Message("tslctl: saved what the " + what + " replaces in the snapshot " + snapshot.dir.string());
  return snapshot;
}

// Older snapshots are pruned here and not in TakeSnapshot. Restore and Erase call this only after
// the go-ahead, so a change the person declines does not cost an older snapshot.
void KeepSnapshot(const SavedSnapshot& snapshot) { PruneSnapshots(snapshot.dir); }

void DropSnapshot(const SavedSnapshot& snapshot) {
  std::error_code ignored;
  fs::remove_all(snapshot.dir, ignored);
}

// Called on the paths where the phone may have been changed in part. Without a snapshot it says
// nothing, so callers need not test for --no-snapshot.
void TellSnapshot(Run& run, const Options& options, const std::optional<SavedSnapshot>& snapshot) {
  if (!snapshot) return;
  run.console.Message("tslctl: the phone's data from before is in the snapshot " + snapshot->dir.string() +
                      "; to put it back: " + PutBackCommand(options, *snapshot));
}

// Restore and Erase call this before they open the phone, so that a script that forgot --yes fails
// at once and not after a long read. A dry run passes, as it asks nothing.
void RequireAnswerer(const Options& options, const std::string& command) {
  if (options.yes || options.dryRun || isatty(STDIN_FILENO) == 1) return;
  throw CFailure(command + ": refusing to " + command + " without a terminal to confirm on; add --yes (or --dry-run "
                 "to see what it would change)", kExitUsage);
}

// False means "do not change anything", both for a dry run and for a refusal; the caller looks at
// options.dryRun to choose its exit code. The dry run is tested first, so --dry-run together with
// --yes still changes nothing.
bool GoAhead(const Options& options, const std::string& heading, const std::vector<std::string>& lines) {
  if (options.dryRun) {
    std::printf("%s (dry run: nothing is changed)\n", heading.c_str());
    for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
    return false;
  }
  if (options.yes) return true;
  std::string question = heading;
  for (const std::string& line : lines) question += "\n  " + line;
  return Confirmed(options, options.command, question + "\nGo ahead?");
}

// Only "y", "Y" and "yes" agree. Anything else is a no, including "Yes", a bare Enter, and end of
// input, which leaves the answer empty.
bool Confirmed(const Options& options, const std::string& command, const std::string& question) {
  if (options.yes) return true;
  RequireAnswerer(options, command);
  // The question goes to standard error, which keeps standard output for results. Its last
  // sentence depends on whether a snapshot was allowed.
  std::fprintf(stderr, "%s %s [y/N] ", question.c_str(),
               options.noSnapshot ? "This cannot be undone." : "The snapshot can undo it.");
  std::string answer;
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes";
}

namespace {

const char* NetworkName(LONG network) {
  switch (network) {
    case 1: return "GSM";
    case 2: return "TDMA";
    case 5: return "GSM and TDMA";
    case 6: return "GSM, third generation";
    default: return "unknown";
  }
}

int Info(const Options& options) {
  Run run(options);
  BSTR phoneId, phoneType;
  MediaType media = MEDIA_UNKNOWN;
  Check(run.Engine().GetPhoneInfo(&phoneId, &phoneType, &media), "cannot get the phone's information");
  DATE clock = 0;
  Check(run.Engine().get_PhoneDateTime(&clock), "cannot read the phone's clock");
  // The engine's interface carries no network type; the phone's own control interface tells it.
  LONG network = 0;
  // Optional: when the phone's control interface does not tell, the network line is left out and
  // the command still succeeds.
  const bool knowsNetwork = SUCCEEDED(run.session.Sim().GetNetworkType(&network));
  // Indexed by the media value, so the order matters. The test below keeps the index within 0 to
  // 5: 5 prints "USB", 6 prints "?".
  static const char* const kMedia[] = {"unknown", "driver", "RS-232", "IrDA", "Bluetooth", "USB"};
  std::printf("Phone identifier: %s\nProduct code:     %s\nMedia type:       %ld (%s)\n",
              Utf16ToUtf8(phoneId.str()).c_str(), Utf16ToUtf8(phoneType.str()).c_str(), static_cast<long>(media),
              media >= 0 && media <= 5 ? kMedia[media] : "?");
  if (knowsNetwork) std::printf("Network type:     %ld (%s)\n", static_cast<long>(network), NetworkName(network));
  std::printf("Clock:            %s\n", DateText(clock).c_str());
  return run.Finish();
}

int Backup(const Options& options) {
  const std::vector<LONG> items = ItemsOption(options, {TSL_ENG_ITEM_PHONE});
  const fs::path dir = options.args[0];
  // A folder that cannot be made, or that another run writes, is found before the phone is read.
  CMadeFolders folders(dir);
  // Declared after `folders`, so it is destroyed first: the lock is released before folders left
  // empty are taken away.
  CFolderLock lock(dir, FolderAccess::Write);
  if (!folders.Made()) lock.WarnIfOthersMayRead();
  Run run(options);
  run.Select(items);
  // A read that ends early returns before SaveBackup. An earlier backup in the folder is
  // untouched, and folders made for this run are removed by CMadeFolders.
  if (const int status = run.Task(&ITSLEngine::ReadPhone, "the read"); status != kExitOk) {
    run.console.Message("tslctl: nothing written to " + dir.string());
    return status;
  }
  const std::vector<LONG> inMemory = run.ReadItems(items);
  // Unlike the read before a change, errors are not fatal here: they are passed on and the parts
  // concerned are saved as partial. The lock is handed over because flock treats a second opening
  // of the same folder as another holder, even within one process.
  const WrittenBackup written = SaveBackup(run, dir, inMemory, run.console.ErrorItems(), false, "backup", &lock);
  // Only once the save has returned. If it throws, the folders made for it are still taken away,
  // as far as they are empty.
  folders.Keep();
  std::vector<LONG> read;
  // Item 0 is left out of the count and the names in the summary, though SaveBackup was given it.
  std::copy_if(inMemory.begin(), inMemory.end(), std::back_inserter(read), [](LONG i) { return i != 0; });
  run.console.Summary("Read " + std::to_string(read.size()) + " item(s): " + Names(read) + "; wrote to " +
                      dir.string() + ": " + Join(written.complete) + "; " + std::to_string(run.console.ItemErrors()) +
                      " error(s)");
  // written.partial holds the complete names, and PartialName gives the one on disk. Whether a
  // complete file from before is still there decides which message fits.
  for (const std::string& name : written.partial) {
    std::error_code error;
    const bool kept = fs::exists(dir / name, error);
    run.console.Message("tslctl: " + name + " had read errors: written as " + PartialName(name) +
                        (kept ? "; the complete " + name + " from before is kept as it was"
                              : "; a restore uses it only with --partial"));
  }
  return run.ItemStatus("read from the phone");
}

// What a restore writes, leaf by leaf.
struct RestorePlan {
  std::vector<LONG> write;        // held by the backup and chosen
  std::vector<LONG> erase;        // chosen, not held, and to be emptied (--erase-missing)
  std::vector<LONG> failed;       // the backup's read of them failed: never touched
  std::vector<LONG> notHeld;      // below a chosen item, not in the backup: left as they are
  std::vector<LONG> unsupported;  // held, but the phone has no place for them
};

// The leaves the backup's chosen files hold: as their manifest recorded them, else (a folder the
// engine or `import` wrote) those the files have records of.
void HeldByFiles(const fs::path& dir, const std::vector<ChosenFile>& files, const std::optional<Manifest>& manifest,
                 std::vector<LONG>& held, std::vector<LONG>& failed) {
  for (const ChosenFile& file : files) {
    const ManifestFile* entry = manifest ? manifest->Find(file.name) : nullptr;
    // An entry without item lists is treated like no entry at all: the file is read below and its
    // records tell what it holds.
    if (entry != nullptr && entry->knowsItems) {
      held.insert(held.end(), entry->whole.begin(), entry->whole.end());
      // A partial file is chosen only with --partial: what it read with errors goes too.
      held.insert(held.end(), entry->partialItems.begin(), entry->partialItems.end());
      // Kept apart from what is merely not held, so that --erase-missing cannot empty an item
      // whose read had failed.
      failed.insert(failed.end(), entry->failed.begin(), entry->failed.end());
      continue;
    }
    try {
      // Reading the file here also finds a format error before the phone is opened.
      for (const LONG leaf : HeldLeaves(tslformat::ReadBackupFile(dir / file.name))) held.push_back(leaf);
    } catch (const tslformat::CFormatError& e) {
      throw CFailure(std::string("restore: ") + e.what() + "; nothing was written to the phone");
    }
  }
}

bool Has(const std::vector<LONG>& list, LONG item) { return std::find(list.begin(), list.end(), item) != list.end(); }

RestorePlan PlanRestore(const Options& options, const fs::path& dir, const std::vector<ChosenFile>& files,
                        const std::optional<Manifest>& manifest) {
  RestorePlan plan;
  std::vector<LONG> held;
  HeldByFiles(dir, files, manifest, held, plan.failed);
  // Needed for the same reason as in RecordItems: a record's fields that happen to be empty in the
  // backup leave no mark, yet they belong to what it holds.
  held = WholeUnits(held);
  // Without --items everything the backup holds is written. What it lacks is neither erased nor
  // listed, so --erase-missing has an effect only together with --items.
  if (!options.hasItems) {
    plan.write = LeavesOf({TSL_ENG_ITEM_PHONE});
    std::erase_if(plan.write, [&](LONG leaf) { return !Has(held, leaf); });
    return plan;
  }
  for (const LONG named : ItemsOption(options, {})) {
    const std::vector<LONG> leaves = LeavesOf({named});
    // Each named item is tested by itself. With two items named and only one held, the restore is
    // refused because of the other, unless --erase-missing is given. One held leaf below the item
    // is enough to pass.
    const bool holdsAny = std::any_of(leaves.begin(), leaves.end(), [&](LONG l) { return Has(held, l); });
    if (!holdsAny && !options.eraseMissing) {
      throw CFailure("restore: the backup in " + dir.string() + " does not hold " + ItemName(named) +
                         ", so restoring it would only empty it on the phone; add --erase-missing if that is meant",
                     kExitUsage);
    }
    for (const LONG leaf : leaves) {
      // The order of the tests sets what wins: held leaves are written, and a leaf whose read
      // failed is left alone before --erase-missing is looked at. The Has test below keeps a leaf
      // from being listed twice when the named items overlap, such as the whole phone and its
      // contacts.
      std::vector<LONG>& list = Has(held, leaf)          ? plan.write
                                : Has(plan.failed, leaf) ? plan.failed
                                : options.eraseMissing   ? plan.erase
                                                         : plan.notHeld;
      if (!Has(list, leaf)) list.push_back(leaf);
    }
  }
  return plan;
}

// One line per item the person is shown: "contacts: 12 on the phone will be replaced by 2 from the backup".
std::vector<std::string> ReplaceLines(const std::vector<LONG>& leaves, const RecordCounts* phone,
                                      const RecordCounts& backup, const std::string& source) {
  std::vector<std::string> lines;
  for (const LONG item : ListedItems(leaves)) {
    // `phone` is null when the phone was not read, which happens with --yes and --no-snapshot. The
    // lines then leave out the phone's count, since a zero would be untrue.
    const std::size_t onPhone = phone ? CountFor(*phone, item) : 0, inBackup = CountFor(backup, item);
    // An item held in the fields of another's records (a caller group's icon) has no count of its own.
    if (onPhone == 0 && inBackup == 0) {
      lines.push_back(ItemName(item) + ": what the phone holds will be replaced by what " + source + " holds");
      continue;
    }
    const std::string from = std::to_string(inBackup) + " from " + source;
    lines.push_back(ItemName(item) + ": " +
                    (phone ? std::to_string(onPhone) + " on the phone will be replaced by " + from
                           : "what the phone holds will be replaced by " + from));
  }
  return lines;
}

// The backup's files merged into the phone's (read into `phoneDir` before the change): added to
// them (--add), or replacing the chosen items while the phone's records of the others stay,
// written into `mergedDir` with the sound files they name. Returns the lines that say, item by
// item, what is added.
std::vector<std::string> MergeFiles(const fs::path& dir, const std::vector<ChosenFile>& files, const fs::path& phoneDir,
                                    const fs::path& mergedDir, const std::vector<LONG>& leaves, bool add,
                                    std::vector<ChosenFile>& merged) {
  std::error_code error;
  fs::create_directories(mergedDir, error);
  std::map<LONG, std::size_t> added, already, replaced;
  for (const ChosenFile& file : files) {
    // A file without a chosen leaf is not merged and so not loaded later.
    if (std::none_of(leaves.begin(), leaves.end(), [&](LONG l) { return IsInSubtree(l, file.item); })) continue;
    // The complete name, even when the backup's file is a partial one: the phone's data was saved
    // under it, and the merged file is written under it.
    const std::string name = BackupFileName(file.item);
    std::vector<tslformat::Record> phone, backup;
    try {
      // No file means the phone had nothing of this part in memory. The phone's side then stays
      // empty and the merge works from the backup's records alone.
      if (fs::exists(phoneDir / name, error)) phone = tslformat::ReadBackupFile(phoneDir / name);
      backup = tslformat::ReadBackupFile(dir / file.name);
    } catch (const tslformat::CFormatError& e) {
      throw CFailure(std::string("restore: ") + e.what() + "; nothing was written to the phone");
    }
    MergedRecords result = MergeRecords(phone, backup, leaves, add);
    for (const auto& [item, n] : result.added) added[item] += n;
    for (const auto& [item, n] : result.already) already[item] += n;
    for (const auto& [item, n] : result.replaced) replaced[item] += n;
    // The sound files the records name come along from where each record came from; a backup's
    // file of a name the phone's already uses, with other bytes, gets a name of its own.
    for (std::size_t i = 0; i < result.records.size(); ++i) {
      for (tslformat::Value& value : result.records[i].values) {
        if (value.pit != PIT_VOICE_MEMO_FILENAME) continue;
        const std::string sound = Utf16ToUtf8(tslformat::UnescapeText(value.text));
        // A name that is empty, holds a slash, or is "." or ".." names no file directly inside the
        // folder. Nothing is copied for it and the record keeps its text.
        if (sound.empty() || sound.find('/') != std::string::npos || sound == "." || sound == "..") continue;
        // fromBackup runs parallel to the records and tells which folder the sound lies in. The
        // same name may exist in both with different contents.
        const fs::path source = (result.fromBackup[i] ? dir : phoneDir) / sound;
        std::string target = sound;
        // Looks for a free name: "ring.mid" is tried first, then "ring (2).mid", then "ring
        // (3).mid". Only the name is tested, not the bytes. copy_file, as called below, fails on a
        // target that exists, so the search must end on an unused name.
        for (int n = 2; fs::exists(mergedDir / target, error); ++n) {
          const fs::path stem = fs::path(sound).stem(), ext = fs::path(sound).extension();
          target = stem.string() + " (" + std::to_string(n) + ")" + ext.string();
        }
        fs::copy_file(source, mergedDir / target, error);
        if (error) throw CFailure("restore: cannot take the sound file " + source.string() + ": " + error.message());
        // The record must name the copy it now belongs to. Text is stored escaped in the file,
        // hence the escape here and the unescape above.
        if (target != sound) value.text = tslformat::EscapeText(Utf8ToUtf16(target));
      }
    }
    try {
      // Written after the sound files, because only then do the records carry their final sound
      // names.
      tslformat::WriteFileAtomically(mergedDir / name, tslformat::EncodeBackupFile(result.records),
                                     fs::perms::owner_read | fs::perms::owner_write);
    } catch (const tslformat::CFormatError& e) {
      throw CFailure(e.what());
    }
    merged.push_back({file.item, name});
  }
  std::vector<std::string> lines;
  for (const LONG item : ListedItems(leaves)) {
    // The merge may have counted under a finer or a coarser item than the one listed, so counts
    // are taken from both below and above it.
    const auto sum = [&](const std::map<LONG, std::size_t>& counts) {
      std::size_t n = 0;
      for (const auto& [of, count] : counts) {
        if (IsInSubtree(of, item) || IsInSubtree(item, of)) n += count;
      }
      return n;
    };
    const std::size_t a = sum(added), same = sum(already), r = sum(replaced);
    // A line with two zeros appears only for an item that is no collection and had nothing
    // replaced. A collection with nothing to report gets no line.
    if (a + same > 0 || (r == 0 && !IsCollection(item))) {
      lines.push_back(ItemName(item) + ": " + std::to_string(a) + " added from the backup, " + std::to_string(same) +
                      " already on the phone");
    }
    if (r > 0) lines.push_back(ItemName(item) + ": " + std::to_string(r) + " on the phone replaced by the backup's");
  }
  return lines;
}

// The backup is checked and the plan made before the phone is opened, so a bad file or a wrong
// option ends the run without a phone. What the phone supports and can take then narrows the plan.
// Nothing on the phone changes until GoAhead has agreed.
int Restore(const Options& options) {
  const fs::path dir = options.args[0];
  // A folder that is not there is said to be missing, not to lack its manifest.
  if (std::error_code error; !fs::is_directory(dir, error)) throw NoBackupFiles(dir);
  // No backup replaces the folder's files while they are checked and loaded.
  const CFolderLock lock(dir, FolderAccess::Read);
  const std::optional<Manifest> manifest = ReadManifest(dir);
  std::vector<std::string> leftOut;
  const std::vector<ChosenFile> files = ChooseRestoreFiles(dir, options.partial, leftOut, manifest);
  RestorePlan plan = PlanRestore(options, dir, files, manifest);
  RequireAnswerer(options, "restore");
  Run run(options);
  const std::vector<LONG> support = run.Query(&ITSLEngine::QuerySupport, TSL_ENG_ITEM_PHONE);
  // Leaves the phone does not support leave both lists, since an erase of them would be as
  // pointless as a write. They are gathered only for the message.
  for (std::vector<LONG>* list : {&plan.write, &plan.erase}) {
    for (const LONG leaf : *list) {
      if (!Has(support, leaf)) plan.unsupported.push_back(leaf);
    }
    std::erase_if(*list, [&](LONG leaf) { return !Has(support, leaf); });
  }
  if (!plan.failed.empty()) {
    run.console.Message("tslctl: not restored: " + Names(Condensed(plan.failed)) +
                        " (the backup could not read it from its phone); it stays on the phone as it is");
  }
  if (!plan.notHeld.empty()) {
    run.console.Message("tslctl: not in the backup, so left as it is on the phone: " + Names(Condensed(plan.notHeld)));
  }
  if (!plan.unsupported.empty()) {
    run.console.Message("tslctl: not written, as this phone has no place for it: " + Names(Condensed(plan.unsupported)));
  }
  // Known from the model, never from an error: what this phone's interfaces only read.
  std::vector<LONG> readOnly = run.TakeReadOnly(plan.write);
  for (const LONG leaf : run.TakeReadOnly(plan.erase)) readOnly.push_back(leaf);
  if (!readOnly.empty()) {
    run.console.Summary("not written: this model's " + Names(Condensed(readOnly)) + " can only be read");
  }
  if (plan.write.empty() && plan.erase.empty()) {
    // When all that was left can only be read, the summary above has said so and the run counts as
    // a success. Otherwise there was nothing to restore, which is a failure.
    if (!readOnly.empty()) return kExitOk;
    throw CFailure("restore: the backup in " + dir.string() + " holds nothing this phone can take; nothing was written");
  }
  // A contact's caller group is written only with the caller groups, and a write of both clears
  // the groups' icons: what the backup does not hold of them is written back as the phone holds
  // it, so that no contact loses its group and no group its icon.
  const bool writesContacts = std::any_of(plan.write.begin(), plan.write.end(), [](LONG l) {
    return IsInSubtree(l, TSL_ENG_ITEM_CONTACTS) || l == TSL_ENG_ITEM_CALLERGROUPS;
  });
  std::vector<LONG> companions;
  for (const LONG companion : {TSL_ENG_ITEM_CALLERGROUPS, TSL_ENG_ITEM_CALLERGROUPS_ICON}) {
    // A companion is needed only when the backup does not bring it itself and the phone has a
    // place for it.
    if (writesContacts && !Has(plan.write, companion) && Has(support, companion)) companions.push_back(companion);
  }
  // Two lists with different uses: `changed` is all that the erase or the write touches and goes
  // into the snapshot, while `written` is what gets selected for the write and leaves out the
  // erased items.
  std::vector<LONG> changed = plan.write;
  changed.insert(changed.end(), plan.erase.begin(), plan.erase.end());
  changed.insert(changed.end(), companions.begin(), companions.end());
  const std::vector<LONG> changedItems = Condensed(WholeUnits(LeavesOf(changed)));
  std::vector<LONG> written = plan.write;
  written.insert(written.end(), companions.begin(), companions.end());

  // What the phone holds of it now: in the snapshot, or (a dry run, or no snapshot but a question
  // to ask) read into a work folder.
  std::optional<SavedSnapshot> snapshot;
  // Declared at this level because the folder must outlive the load and the check after the write,
  // both of which use files in it.
  std::unique_ptr<CWorkFolder> work;
  std::optional<fs::path> phoneDir;
  const bool ask = !options.yes && !options.dryRun;
  // Companions call for a merge even without --add: their data comes from the phone while the
  // chosen items come from the backup, and both must be loaded together.
  const bool merge = options.add || !companions.empty();
  if (!options.noSnapshot && !options.dryRun) {
    snapshot = TakeSnapshot(run, changedItems, "restore");
    phoneDir = snapshot->dir;
  }
  // Without a snapshot the phone is read only if something needs it: a dry run, the question, or a
  // merge. With --yes and --no-snapshot and no merge, phoneDir stays empty and the change goes
  // ahead unread.
  if (!phoneDir && (options.dryRun || ask || merge)) {
    work = std::make_unique<CWorkFolder>();
    phoneDir = work->Path() / "phone";
    ReadBeforeChange(run, *phoneDir, changedItems, "restore");
  }
  std::vector<std::string> lines;
  std::vector<ChosenFile> toLoad = files;
  fs::path loadDir = dir;
  if (merge) {
    // With a snapshot no work folder has been made so far, but the merged files need one.
    if (!work) work = std::make_unique<CWorkFolder>();
    toLoad.clear();
    loadDir = work->Path() / "merged";
    // The leaves passed are plan.write without the companions, so the companions' data stays as
    // the phone had it.
    lines = MergeFiles(dir, files, *phoneDir, loadDir, plan.write, options.add, toLoad);
  }
  // Replaces the lines of a merge done only for the companions, as those speak of adding.
  if (!options.add) {
    std::optional<RecordCounts> phoneCounts;
    if (phoneDir) phoneCounts = CountFolder(*phoneDir);
    lines = ReplaceLines(plan.write, phoneCounts ? &*phoneCounts : nullptr, CountFolder(dir, options.partial),
                         "the backup");
  }
  if (phoneDir) {
    const RecordCounts phoneCounts = CountFolder(*phoneDir);
    for (const LONG item : ListedItems(plan.erase)) {
      lines.push_back(ItemName(item) + ": " + std::to_string(CountFor(phoneCounts, item)) +
                      " on the phone will be erased (not in the backup; --erase-missing)");
    }
  }
  const std::string heading = options.add ? "Add to the phone from " + dir.string() + ":"
                                          : "Replace on the phone from " + dir.string() + ":";
  // Nothing has been changed at this point, so the snapshot has nothing to undo and is dropped. A
  // refusal ends with a failure code, a dry run with success.
  if (!GoAhead(options, heading, lines)) {
    if (snapshot) DropSnapshot(*snapshot);
    if (options.dryRun) return kExitOk;
    std::fprintf(stderr, "Nothing restored.\n");
    return kExitFailure;
  }
  if (snapshot) KeepSnapshot(*snapshot);

  // The erase runs before the backup is loaded. If it does not finish, the write is not begun and
  // the person is told of the snapshot.
  if (!plan.erase.empty()) {
    Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
    run.Select(Condensed(plan.erase));
    if (const int status = run.Task(&ITSLEngine::ErasePhone, "the erase"); status != kExitOk) {
      TellSnapshot(run, options, snapshot);
      return status;
    }
  }
  if (!plan.write.empty()) {
    // Loads into the memory that ReadBeforeChange left empty, if it ran. The selection is set only
    // afterwards, for the write alone.
    run.LoadFiles(loadDir, toLoad);
    Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
    run.Select(Condensed(written));
    if (const int status = run.Task(&ITSLEngine::WritePhone, "the write"); status != kExitOk) {
      TellSnapshot(run, options, snapshot);
      return status;
    }
  }
  run.console.Summary((plan.write.empty() ? std::string("Wrote nothing") : "Wrote " + Names(Condensed(plan.write))) +
                      " to the phone" +
                      (plan.erase.empty() ? std::string() : "; erased " + Names(Condensed(plan.erase))) + "; " +
                      std::to_string(run.console.ItemErrors()) + " error(s)");
  if (options.add && run.console.ItemErrors() == 0) {
    for (const std::string& line : lines) run.console.Summary("  " + line);
    // The write erases first: what of the phone's own records it could not carry back is named.
    Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
    run.Select(Condensed(written));
    // Only a check: when this read fails, the comparison is skipped and the result of the write
    // stands. The work folder exists here, since --add always leads to a merge.
    if (run.Task(&ITSLEngine::ReadPhone, "the check of the phone") == kExitOk) {
      // From here to the end of the block `written` is this folder and hides the list of the same
      // name used just above.
      const fs::path written = work->Path() / "written";
      SaveBackup(run, written, run.Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE), {}, true, "restore");
      std::vector<std::string> differences;
      for (const ChosenFile& file : toLoad) {
        for (std::string& line : CompareBackupFile(loadDir, written, file.name)) differences.push_back(std::move(line));
      }
      if (!differences.empty()) {
        run.console.Summary("Not on the phone as it was merged (the phone does not keep these):");
        for (const std::string& line : differences) run.console.Summary("  " + line);
      }
    }
  }
  // The task can finish while single items failed. Those errors decide the exit code here, and
  // also whether the snapshot is offered as a repair or as a plain undo.
  const int result = run.ItemStatus("written to the phone");
  if (result != kExitOk) {
    TellSnapshot(run, options, snapshot);
  } else if (snapshot) {
    run.console.Summary("To undo: " + PutBackCommand(options, *snapshot));
  }
  // A partial file passed over turns even a clean write into a failure code, so that a script
  // notices that part of the backup was not restored.
  if (!leftOut.empty()) {
    run.console.Message("tslctl: not restored: " + Join(leftOut) + " (partial; add --partial to restore it)");
    return kExitFailure;
  }
  return result;
}

int Erase(const Options& options) {
  std::vector<LONG> items = ItemsOption(options, {});
  RequireAnswerer(options, "erase");
  Run run(options);
  std::vector<LONG> leaves = LeavesOf(items);
  if (const std::vector<LONG> readOnly = run.TakeReadOnly(leaves); !readOnly.empty()) {
    run.console.Summary("not erased: this model's " + Names(Condensed(readOnly)) + " can only be read");
    // Nothing is left to erase, but the summary has told why, so this counts as success.
    if (leaves.empty()) return kExitOk;
    // Rebuilt only when something was taken out; otherwise the items keep the names the person
    // gave.
    items = Condensed(leaves);
  }
  // An erase of some of a record's fields rewrites the records: the snapshot holds them whole.
  const std::vector<LONG> saved = Condensed(WholeUnits(leaves));
  std::optional<SavedSnapshot> snapshot;
  std::unique_ptr<CWorkFolder> work;
  std::optional<fs::path> phoneDir;
  if (!options.noSnapshot && !options.dryRun) {
    snapshot = TakeSnapshot(run, saved, "erase");
    phoneDir = snapshot->dir;
  } else if (options.dryRun || !options.yes) {
    work = std::make_unique<CWorkFolder>();
    phoneDir = work->Path() / "phone";
    ReadBeforeChange(run, *phoneDir, saved, "erase");
  }
  std::vector<std::string> lines;
  if (phoneDir) {
    const RecordCounts counts = CountFolder(*phoneDir);
    // Counts the items to be erased and not those in `saved`, which may be wider because it holds
    // whole records.
    for (const LONG item : ListedItems(LeavesOf(items))) {
      lines.push_back(ItemName(item) + ": " + std::to_string(CountFor(counts, item)) + " on the phone will be erased");
    }
  }
  if (!GoAhead(options, "Erase on the phone:", lines)) {
    if (snapshot) DropSnapshot(*snapshot);
    if (options.dryRun) return kExitOk;
    std::fprintf(stderr, "Nothing erased.\n");
    return kExitFailure;
  }
  if (snapshot) KeepSnapshot(*snapshot);
  Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
  run.Select(items);
  const int status = run.Task(&ITSLEngine::ErasePhone, "the erase");
  // The erase did not finish, so the phone may be changed in part. Errors on single items of a
  // finished erase are handled further down.
  if (status != kExitOk) {
    TellSnapshot(run, options, snapshot);
    return status;
  }
  run.console.Summary("Erased " + Names(items) + " on the phone; " + std::to_string(run.console.ItemErrors()) +
                      " error(s)");
  const int result = run.ItemStatus("erased on the phone");
  if (result != kExitOk) {
    TellSnapshot(run, options, snapshot);
  } else if (snapshot) {
    run.console.Summary("To undo: " + PutBackCommand(options, *snapshot));
  }
  return result;
}

// The snapshots kept, newest first, each with what it holds and how to put it back.
int Snapshots(const Options& options) {
  struct Kept {
    fs::path dir;
    Manifest manifest;
  };
  std::vector<Kept> kept;
  for (const fs::path& dir : SnapshotFolders()) {
    try {
      // A folder without a manifest is passed over silently, while a manifest that cannot be read
      // gets a warning. Neither keeps the other snapshots from being listed.
      if (std::optional<Manifest> manifest = ReadManifest(dir)) kept.push_back({dir, std::move(*manifest)});
    } catch (const CFailure& failure) {
      std::fprintf(stderr, "tslctl: warning: %s\n", failure.what());
    }
  }
  if (kept.empty()) {
    if (!options.quiet) std::printf("No snapshots in %s\n", SnapshotRoot().c_str());
    return kExitOk;
  }
  // Walked backwards to show the newest first, which rests on SnapshotFolders giving the oldest
  // first.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    std::vector<LONG> leaves;
    // Only leaves read whole are listed, as these are what the command shown can put back. That
    // command carries the registry and phone options of this run.
    for (const ManifestFile& file : it->manifest.files) leaves.insert(leaves.end(), file.whole.begin(), file.whole.end());
    const SavedSnapshot snapshot{it->dir, Condensed(leaves)};
    std::printf("%s  before %s  %s (%s): %s\n  %s\n  to put it back: %s\n", it->manifest.date.c_str(),
                it->manifest.command.empty() ? "a change" : it->manifest.command.c_str(),
                it->manifest.productCode.c_str(), it->manifest.phoneId.c_str(), Names(snapshot.items).c_str(),
                it->dir.c_str(), PutBackCommand(options, snapshot).c_str());
  }
  return kExitOk;
}

// Checks a backup without a phone: every file its manifest names, complete and partial.
int Verify(const Options& options) {
  const fs::path dir = options.args[0];
  const CFolderLock lock(dir, FolderAccess::Read);
  // Leftovers are only reported: a Read lock lets other readers work in the folder, and removing
  // them takes a Write lock.
  for (const fs::path& left : Leftovers(lock)) {
    std::fprintf(stderr, "tslctl: warning: %s was left by an interrupted backup; the next backup removes it\n",
                 left.c_str());
  }
  const std::optional<Manifest> manifest = ReadManifest(dir);
  // A failure here but only a warning in a restore: without the manifest there is nothing for this
  // command to check against.
  if (!manifest) throw CFailure(dir.string() + " has no " + kManifestName + ", so its files cannot be checked");
  int bad = 0;
  for (const auto* list : {&manifest->files, &manifest->partial}) {
    for (const ManifestFile& entry : *list) {
      if (const std::string problem = CheckFile(dir, entry); !problem.empty()) {
        // Counted and not thrown, so that one run names every damaged file.
        ++bad;
        std::fprintf(stderr, "error: %s: %s\n", (dir / entry.name).c_str(), problem.c_str());
      }
    }
  }
  std::vector<std::string> partial;
  for (const ManifestFile& entry : manifest->partial) {
    // Lists the backup files themselves. Sound files carry another file's name as their part and
    // are left out.
    if (entry.part == entry.name) partial.push_back(entry.name);
  }
  if (!options.quiet) {
    std::printf("%s: %zu file(s) checked, %d damaged or missing; written %s by %s from %s (%s)%s%s\n", dir.c_str(),
                manifest->files.size() + manifest->partial.size(), bad, manifest->date.c_str(), manifest->tool.c_str(),
                manifest->productCode.c_str(), manifest->phoneId.c_str(),
                partial.empty() ? "" : "; partial: ", partial.empty() ? "" : Join(partial).c_str());
  }
  return bad == 0 ? kExitOk : kExitFailure;
}

int Support(const Options& options) {
  LONG root = TSL_ENG_ITEM_PHONE;
  if (!options.args.empty()) {
    const std::optional<LONG> item = ParseItem(options.args[0]);
    if (!item || FindItem(*item) == nullptr) throw CFailure("\"" + options.args[0] + "\" is no engine item", kExitUsage);
    root = *item;
  }
  Run run(options);
  run.PrintTree(root, run.Query(&ITSLEngine::QuerySupport, root), "supported", "not supported");
  return run.Finish();
}

int Memory(const Options& options) {
  const CFolderLock lock(options.args[0], FolderAccess::Read);
  // Complete files only; a partial file in the folder is not loaded. An empty list is no error
  // here.
  const std::vector<ChosenFile> files = PresentFiles(options.args[0]);
  for (const ChosenFile& file : files) {
    if (const std::string problem = ProblemReading(options.args[0], file.name); !problem.empty()) {
      throw CFailure((fs::path(options.args[0]) / file.name).string() + ": " + problem);
    }
  }
  Run run(options, false);
  run.LoadFiles(options.args[0], files);
  run.PrintTree(TSL_ENG_ITEM_PHONE, run.Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE), "in memory",
                "not in memory");
  return kExitOk;
}

int Clock(const Options& options) {
  DATE value = 0;
  // The new time is the second argument, so a list that is not empty must hold at least two. It is
  // parsed before the phone is opened.
  if (!options.args.empty() && !ParseDate(options.args[1], value)) {
    throw CFailure("\"" + options.args[1] + "\" is neither YYYY-MM-DDTHH:MM[:SS] nor an OLE date number", kExitUsage);
  }
  Run run(options);
  if (!options.args.empty()) Check(run.Engine().put_PhoneDateTime(value), "cannot set the phone's clock");
  // Read back even after a set, so the line printed is the phone's own clock and not the argument.
  Check(run.Engine().get_PhoneDateTime(&value), "cannot read the phone's clock");
  std::printf("%s\n", DateText(value).c_str());
  return run.Finish();
}

int SimFit(const Options& options) {
  const CFolderLock lock(options.args[0], FolderAccess::Read);
  // Compares with the exact words of OpenInFolder's message, so the two must be changed together.
  // A missing file is let through here and fails at ReadFile below, with the engine's own reason.
  if (const std::string problem = ProblemReading(options.args[0], BackupFileName(TSL_ENG_ITEM_PHONEBOOK));
      !problem.empty() && problem != "it is missing") {
    throw CFailure((fs::path(options.args[0]) / BackupFileName(TSL_ENG_ITEM_PHONEBOOK)).string() + ": " + problem);
  }
  Run run(options);
  const fs::path path = fs::path(options.args[0]) / BackupFileName(TSL_ENG_ITEM_PHONEBOOK);
  Check(run.Engine().ReadFile(TSL_ENG_ITEM_PHONEBOOK, BSTR(Utf8ToUtf16(path.string()))), "cannot load " + path.string());
  VARIANT_BOOL fits = VARIANT_FALSE;
  Check(run.Engine().IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM, &fits), "cannot ask about the SIM");
  std::printf("%s\n", fits == VARIANT_TRUE ? "The SIM contacts fit on the SIM." : "The SIM contacts do not fit on the SIM.");
  return run.Finish();
}

int Register(const Options& options) {
  RegisterAll();
  if (!options.quiet) std::printf("Registered the engine and the simulated phone in %s\n", tsl::registry::RegistryPath().c_str());
  return kExitOk;
}

int Unregister(const Options& options) {
  UnregisterAll();
  if (!options.quiet) std::printf("Unregistered the engine and the simulated phone from %s\n", tsl::registry::RegistryPath().c_str());
  return kExitOk;
}

}  // namespace

int RunCommand(const Options& options) {
  const std::string& c = options.command;
  if (c == "info") return Info(options);
  if (c == "backup") return Backup(options);
  if (c == "restore") return Restore(options);
  if (c == "erase") return Erase(options);
  if (c == "verify") return Verify(options);
  if (c == "snapshots") return Snapshots(options);
  if (c == "support") return Support(options);
  if (c == "memory") return Memory(options);
  if (c == "clock") return Clock(options);
  if (c == "sim-fit") return SimFit(options);
  if (c == "register") return Register(options);
  if (c == "unregister") return Unregister(options);
  // Export to and import from vCard and iCalendar.
  if (c == "export") return Export(options);
  if (c == "import") return Import(options);
  // One phone onto another.
  if (c == "copy") return Copy(options);
  // Reached by every name not matched above, so a new command needs its line before this one or it
  // is run as a script.
  return RunScript(options);
}

}  // namespace tslctl

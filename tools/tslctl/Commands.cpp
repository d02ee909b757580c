/*
 * Carries out one tslctl command and returns its exit code, with failures that end a command
 * thrown as CFailure. The commands that need the engine open a Run and go through it: they select
 * items, run a task such as a read or a write, then turn the item errors the console counted into
 * the result. Data passes through the engine's memory, which a phone read or a file load fills and
 * a file save or a phone write uses. Restore and erase first save what they replace as a snapshot,
 * and that must happen before backup files are loaded, because the snapshot uses the same memory.
 * A manifest beside the backup files ties them and their sound files together, so that restore and
 * verify can check them.
 */
#include "tslctl/Commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <set>

#include "platform/registry.h"
#include "tslctl/Console.h"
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
  // The error_code form of exists does not throw, so a file that cannot be looked at counts as
  // absent. Partial files are not looked for here.
  std::vector<ChosenFile> files;
  std::error_code error;
  for (const BackupFile& file : BackupFiles()) {
    if (fs::exists(dir / file.fileName, error)) files.push_back({file.item, file.fileName});
  }
  return files;
}

// Whether any of `errorItems` lies below `top`.
bool HadErrors(const std::vector<LONG>& errorItems, LONG top) {
  // The subtree test lets an error on a single item deep below mark the whole part `top` stands
  // for.
  return std::any_of(errorItems.begin(), errorItems.end(), [&](LONG item) { return IsInSubtree(item, top); });
}

// The names in dir.
std::set<std::string> FileNames(const fs::path& dir) {
  // A folder that cannot be opened gives an empty set rather than a failure. Names of subfolders
  // are in the set too.
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) names.insert(entry.path().filename().string());
  return names;
}

// The backup files a restore of dir loads, each checked against dir's manifest first: a file
// that does not match stops the restore before anything reaches the phone. `leftOut` receives
// the partial files passed over.
std::vector<ChosenFile> ChooseRestoreFiles(const fs::path& dir, bool partial, std::vector<std::string>& leftOut) {
  // A folder that is not there is said to be missing, not to lack its manifest.
  if (std::error_code error; !fs::is_directory(dir, error)) throw NoBackupFiles(dir);
  // A missing manifest only costs the checks: the restore goes on with a warning.
  const std::optional<Manifest> manifest = ReadManifest(dir);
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
    // With --partial the partial file wins even where a complete one exists. Without it the
    // complete file wins and a partial one beside it is passed over silently; only a partial file
    // with no complete counterpart goes to `leftOut`.
    if (partial && fs::exists(dir / partialName, error)) {
      name = partialName;
    } else if (fs::exists(dir / complete, error)) {
      name = complete;
    } else if (fs::exists(dir / partialName, error)) {
      leftOut.push_back(partialName);
      std::fprintf(stderr, "tslctl: %s is a partial backup (its read had errors) and is not restored; add --partial "
                   "to restore it anyway\n", (dir / partialName).c_str());
    }
    // Neither form of this backup file was chosen, so the part is simply not restored.
    if (name.empty()) continue;
    if (manifest) {
      // A file the manifest does not name is still restored after the warning; only a mismatch
      // with an entry stops the restore.
      if (manifest->Find(name) == nullptr) {
        std::fprintf(stderr, "tslctl: warning: %s is not named in %s, so it cannot be checked\n",
                     (dir / name).c_str(), kManifestName);
      }
      // An entry's `part` is the backup file it belongs to, so this checks the sound files saved
      // along with `name` as well as `name` itself. Both lists are searched because the chosen
      // file may be complete or partial.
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
  // A folder holding only partial files ends here when --partial was not given, after the lines
  // above have told which ones were passed over.
  if (chosen.empty()) throw NoBackupFiles(dir);
  return chosen;
}

}  // namespace

// Only failure codes throw. Success codes other than S_OK, such as S_FALSE, pass.
void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw CFailure(what + ": " + FailureWithCode(hr));
}

// The separator is put before a part once there is text, so {"a", "b"} gives "a, b". An empty list
// reads "nothing", which lets callers build sentences like "Wrote nothing" without a case of their
// own.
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

// `fallback` applies only when the option was not given. A list that does not parse is a usage
// error, with its own exit code.
std::vector<LONG> ItemsOption(const Options& options, std::vector<LONG> fallback) {
  if (!options.hasItems) return fallback;
  std::vector<LONG> items;
  std::string error;
  if (!ParseItemList(options.items, items, error)) throw CFailure(error, kExitUsage);
  return items;
}

// Builds the failure and leaves the throwing to the caller. The cases go from the most basic to
// the last: no such path, a path that is no folder, a folder without the files looked for.
CFailure NoBackupFiles(const fs::path& dir) {
  std::error_code error;
  if (!fs::exists(dir, error)) return CFailure("no folder " + dir.string());
  if (!fs::is_directory(dir, error)) return CFailure(dir.string() + " is not a folder");
  std::vector<std::string> names;
  for (const BackupFile& file : BackupFiles()) names.push_back(file.fileName);
  return CFailure("no backup files in " + dir.string() + " (looked for " + Join(names) + ")");
}

namespace {

// Makes `dir` and the folders above it that are missing; returns the topmost one it made, or an
// empty path when `dir` was there.
fs::path MakeFolder(const fs::path& dir) {
  std::error_code error;
  fs::path topmost;
  // Climbs from `dir` until a folder exists, remembering the last missing one. With /a present and
  // /a/b/c asked for, it passes /a/b/c and /a/b, stops at /a and returns /a/b. This has to run
  // before create_directories, after which nothing would be missing.
  for (fs::path p = fs::absolute(dir, error).lexically_normal(); !p.empty() && !fs::exists(p, error);
       p = p.parent_path()) {
    topmost = p;
    // The root is its own parent, so without this stop a root that does not appear to exist would
    // loop forever.
    if (p == p.parent_path()) break;
  }
  fs::create_directories(dir, error);
  if (error) throw CFailure("cannot create " + dir.string() + ": " + error.message());
  return topmost;
}

// The folders MakeFolder made for a backup, taken away again while empty unless the backup kept
// them: a read that fails or ends early leaves no trace.
class CMadeFolders {
 public:
  explicit CMadeFolders(const fs::path& dir) : dir_(dir), topmost_(MakeFolder(dir)) {}
  // A copy would remove the same folders a second time, and could do so while the first object is
  // still in use.
  CMadeFolders(const CMadeFolders&) = delete;
  CMadeFolders& operator=(const CMadeFolders&) = delete;
  // Runs on an early return and on an exception alike. An empty `topmost_` means the folder was
  // there before, so it is left alone.
  ~CMadeFolders() {
    if (kept_ || topmost_.empty()) return;
    std::error_code error;
    for (fs::path p = fs::absolute(dir_, error).lexically_normal(); !p.empty(); p = p.parent_path()) {
      // Removes from the innermost folder outwards and ends at the topmost one made, so older
      // folders stay. fs::remove fails on a folder that is not empty, which ends the climb and
      // keeps files already written.
      if (!fs::remove(p, error) || p == topmost_) break;
    }
  }
  void Keep() { kept_ = true; }

 private:
  fs::path dir_;
  // The topmost folder that was made, where the removal ends; empty when none was made.
  fs::path topmost_;
  bool kept_ = false;
};

}  // namespace

// Saves the parts found in the engine's memory, one backup file each, and brings the folder's
// manifest up to date. `inMemory` decides which files are written and `errorItems` which of them
// are marked partial. Files of other parts already in the folder are left, together with their
// manifest entries, so a folder can be filled by several backups.
WrittenBackup SaveBackup(Run& run, const fs::path& dir, const std::vector<LONG>& inMemory,
                         const std::vector<LONG>& errorItems, bool privateFiles) {
  std::error_code error;
  MakeFolder(dir);
  Manifest manifest;
  try {
    // Starting from the earlier manifest keeps the entries of files this save does not touch. One
    // that cannot be read costs a warning, not the backup.
    if (std::optional<Manifest> earlier = ReadManifest(dir)) manifest = std::move(*earlier);
  } catch (const CFailure& failure) {
    run.console.Message(std::string("tslctl: warning: ") + failure.what() + "; writing a new one");
  }
  BSTR phoneId, phoneType;
  MediaType media = MEDIA_UNKNOWN;
  // A phone that does not give its information does not stop the save.
  if (SUCCEEDED(run.Engine().GetPhoneInfo(&phoneId, &phoneType, &media))) {
    manifest.phoneId = Utf16ToUtf8(phoneId.str());
    manifest.productCode = Utf16ToUtf8(phoneType.str());
  }
  manifest.tool = std::string("tslctl ") + TSLCTL_VERSION;
  manifest.date = NowText();
  const fs::perms fileMode = privateFiles ? fs::perms::owner_read | fs::perms::owner_write
                                          : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

  WrittenBackup written;
  // What the folder holds before each save: the listing after the previous one.
  std::set<std::string> before = FileNames(dir);
  for (const BackupFile& file : BackupFiles()) {
    // Writes the file only if something of its part is in memory; otherwise an older file of that
    // name stays as it is.
    if (std::none_of(inMemory.begin(), inMemory.end(), [&](LONG i) { return IsInSubtree(i, file.item); })) continue;
    const bool partial = HadErrors(errorItems, file.item);
    // Partial data goes under a name of its own, so it does not overwrite a complete backup from
    // before.
    const std::string name = partial ? PartialName(file.fileName) : file.fileName;
    const fs::path path = dir / name;
    Check(run.Engine().WriteFile(static_cast<TSLEngItem>(file.item), BSTR(Utf8ToUtf16(path.string()))),
          "cannot write " + path.string());
    std::set<std::string> after = FileNames(dir);
    // The save may replace sound files beside the backup: the ones gone leave the manifest, the
    // new ones join it as this file's.
    for (const std::string& gone : before) {
      if (after.count(gone) == 0) {
        // A vanished file may have been listed under either kind, so it is taken out of both
        // lists.
        std::erase_if(manifest.files, [&](const ManifestFile& f) { return f.name == gone; });
        std::erase_if(manifest.partial, [&](const ManifestFile& f) { return f.name == gone; });
      }
    }
    // Only the list of this save's kind changes. A partial save therefore leaves the entry of an
    // earlier complete file in place, as it leaves the file.
    std::vector<ManifestFile>& list = partial ? manifest.partial : manifest.files;
    // Entries from an earlier save of the same file go first, or the file would be listed twice,
    // once with an outdated description.
    Manifest::DropPart(list, name);
    list.push_back(DescribeFile(dir, name, name));
    for (const std::string& added : after) {
      // What appeared during this save belongs to this backup file. The backup file itself was
      // listed just above, and the manifest does not describe itself.
      if (before.count(added) == 0 && added != name && added != kManifestName) {
        list.push_back(DescribeFile(dir, added, name));
      }
    }
    if (privateFiles) {
      for (const ManifestFile& f : list) {
        if (f.part == name) fs::permissions(dir / f.name, fileMode, error);
      }
    }
    (partial ? written.partial : written.complete).push_back(file.fileName);
    // Moves the comparison on, so the next file is credited only with what its own save adds. If
    // the first save adds x and the second adds y, the second sees x in both listings and claims y
    // alone.
    before = std::move(after);
  }
  // Comes after the loop, when the entries of all the saved files are in.
  WriteManifest(dir, manifest, fileMode);
  return written;
}

// How the person puts the phone back from a snapshot: the command, with the options that chose
// the phone and the registry, and the items the snapshot holds. Without them the restore would
// write every part the snapshot has a file of, and a part's items the snapshot did not read
// would be erased by it.
std::string PutBackCommand(const Options& options, const SavedSnapshot& snapshot) {
  std::string command = "tslctl";
  std::error_code error;
  // Paths are made absolute so that the command also works from another folder.
  if (!options.registry.empty()) command += " --registry " + fs::absolute(options.registry, error).string();
  if (!options.phone.empty()) command += " --phone " + fs::absolute(options.phone, error).string();
  return command + " restore --items " + ItemListText(snapshot.items) + " " + snapshot.dir.string();
}

// The form --items takes: commas without spaces, so the list stays one argument. Unlike Join, an
// empty list gives empty text.
std::string ItemListText(const std::vector<LONG>& items) {
  std::string text;
  for (const LONG item : items) text += (text.empty() ? "" : ",") + ItemName(item);
  return text;
}

// Reads `items` from the phone into a new snapshot folder, then empties the engine's memory for
// the caller. It changes the engine's selection, so the caller must select its own items
// afterwards. A failure is thrown before the caller has written or erased anything.
SavedSnapshot TakeSnapshot(Run& run, const std::vector<LONG>& items, const std::string& what) {
  const fs::path snapshot = NewSnapshotFolder();
  // Does not return: it deletes the snapshot folder and throws, so no incomplete snapshot is left
  // to be mistaken for a good one.
  const auto giveUp = [&](const std::string& why, int exitCode) {
    std::error_code ignored;
    fs::remove_all(snapshot, ignored);
    throw CFailure(why + "; nothing was changed on the phone", exitCode);
  };
  // The selection is cleared first so that the read covers `items` and nothing selected earlier.
  Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
  run.Select(items);
  // The console's count runs on through the whole command, so errors of this read show only as a
  // rise above the earlier count.
  const int errorsBefore = run.console.ItemErrors();
  const int status = run.Task(&ITSLEngine::ReadPhone, "the snapshot read");
  if (status == kExitInterrupted) giveUp("the " + what + " was interrupted before it began", kExitInterrupted);
  // The task can end well while single items failed. Even one such error gives up, since the
  // snapshot could not then put everything back.
  if (status != kExitOk || run.console.ItemErrors() > errorsBefore) {
    giveUp("the phone's current data could not be read in full for the snapshot the " + what +
               " takes first (see the errors above); add --no-snapshot to go ahead without one",
           kExitFailure);
  }
  // The list of error items is empty because a read with errors has already given up above, so the
  // files are written as complete ones. They are also made private, as they hold the phone's data.
  SaveBackup(run, snapshot, run.Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE), {}, true);
  PruneSnapshots(snapshot);
  // A read of nothing empties the memory, so that what the snapshot read cannot mix with what
  // the restore loads.
  Check(run.Engine().Select(TSL_ENG_ITEM_PHONE, VARIANT_FALSE), "cannot clear the selection");
  if (run.Task(&ITSLEngine::ReadPhone, "the snapshot read") != kExitOk) giveUp("the memory could not be cleared", kExitFailure);
  run.console.Message("tslctl: saved what the " + what + " replaces in the snapshot " + snapshot.string());
  // The items travel with the folder because PutBackCommand must limit the restore to them.
  return {snapshot, items};
}

// Does nothing when no snapshot was taken, so callers need not ask.
void TellSnapshot(Run& run, const Options& options, const std::optional<SavedSnapshot>& snapshot) {
  if (!snapshot) return;
  run.console.Message("tslctl: the phone's data from before is in the snapshot " + snapshot->dir.string() +
                      "; to put it back: " + PutBackCommand(options, *snapshot));
}

bool Confirmed(const Options& options, const std::string& command, const std::string& question) {
  // Comes before the terminal check, so a script without a terminal can go ahead with --yes.
  if (options.yes) return true;
  if (isatty(STDIN_FILENO) != 1) {
    throw CFailure(command + ": refusing to " + command + " without a terminal to confirm on; add --yes", kExitUsage);
  }
  // The question goes to stderr, which keeps it out of redirected output.
  std::fprintf(stderr, "%s %s [y/N] ", question.c_str(),
               options.noSnapshot ? "This cannot be undone." : "A snapshot is saved first.");
  std::string answer;
  std::getline(std::cin, answer);
  // Anything else means no, including an empty line and the end of input, both of which leave
  // `answer` empty.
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
  // A phone that does not tell its network type only loses that line of the output; the other
  // queries must succeed.
  const bool knowsNetwork = SUCCEEDED(run.session.Sim().GetNetworkType(&network));
  static const char* const kMedia[] = {"unknown", "driver", "RS-232", "IrDA", "Bluetooth", "USB"};
  // The media number is checked against the table's range, 0 to 5, before it is used as an index;
  // another value prints "?".
  std::printf("Phone identifier: %s\nProduct code:     %s\nMedia type:       %ld (%s)\n",
              Utf16ToUtf8(phoneId.str()).c_str(), Utf16ToUtf8(phoneType.str()).c_str(), static_cast<long>(media),
              media >= 0 && media <= 5 ? kMedia[media] : "?");
  if (knowsNetwork) std::printf("Network type:     %ld (%s)\n", static_cast<long>(network), NetworkName(network));
  std::printf("Clock:            %s\n", DateText(clock).c_str());
  return run.Finish();
}

int Backup(const Options& options) {
  const std::vector<LONG> items = ItemsOption(options, {TSL_ENG_ITEM_PHONE});
  // Declared before `run`, so it is destroyed after it, and also when opening the run fails.
  const fs::path dir = options.args[0];
  // A folder that cannot be made is found before the phone is read, not after.
  CMadeFolders folders(dir);
  Run run(options);
  run.Select(items);
  // Leaving here without Keep takes the newly made folders away again.
  if (const int status = run.Task(&ITSLEngine::ReadPhone, "the read"); status != kExitOk) {
    run.console.Message("tslctl: nothing written to " + dir.string());
    return status;
  }
  const std::vector<LONG> inMemory = run.Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE);
  const WrittenBackup written = SaveBackup(run, dir, inMemory, run.console.ErrorItems(), false);
  // From here on the backup is in place and its folders must stay, even when items had errors.
  folders.Keep();
  std::vector<LONG> read;
  std::copy_if(inMemory.begin(), inMemory.end(), std::back_inserter(read), [](LONG i) { return i != 0; });
  run.console.Summary("Read " + std::to_string(read.size()) + " item(s): " + Names(read) + "; wrote to " +
                      dir.string() + ": " + Join(written.complete) + "; " + std::to_string(run.console.ItemErrors()) +
                      " error(s)");
  // `written.partial` holds the ordinary file names, not the partial ones. So `dir / name` is the
  // complete file of an earlier backup, while PartialName gives the file just written.
  for (const std::string& name : written.partial) {
    std::error_code error;
    const bool kept = fs::exists(dir / name, error);
    run.console.Message("tslctl: " + name + " had read errors: written as " + PartialName(name) +
                        (kept ? "; the complete " + name + " from before is kept as it was"
                              : "; a restore uses it only with --partial"));
  }
  return run.ItemStatus("read from the phone");
}

int Restore(const Options& options) {
  const fs::path dir = options.args[0];
  std::vector<LONG> items = ItemsOption(options, {});
  std::vector<std::string> leftOut;
  // The files are chosen and checked before the phone is opened, so a damaged backup stops the
  // command without touching it.
  const std::vector<ChosenFile> files = ChooseRestoreFiles(dir, options.partial, leftOut);
  Run run(options);
  // Without --items, the parts whose files were chosen are written and the others are left alone
  // on the phone.
  if (!options.hasItems) {
    for (const ChosenFile& file : files) items.push_back(file.item);
  }
  std::optional<SavedSnapshot> snapshot;
  // Must come before LoadFiles: the snapshot reads into the engine's memory and then empties it,
  // which would wipe out the loaded files.
  if (!options.noSnapshot) snapshot = TakeSnapshot(run, items, "restore");
  run.LoadFiles(dir, files);
  run.Select(items);
  const int status = run.Task(&ITSLEngine::WritePhone, "the write");
  // An interrupted or failed write may have changed part of the phone, so the way back is told
  // before leaving.
  if (status != kExitOk) {
    TellSnapshot(run, options, snapshot);
    return status;
  }
  run.console.Summary("Wrote " + Names(items) + " to the phone; " + std::to_string(run.console.ItemErrors()) +
                      " error(s)");
  const int result = run.ItemStatus("written to the phone");
  if (result != kExitOk) TellSnapshot(run, options, snapshot);
  // Even when the write went well, a partial file passed over makes the command fail, so a script
  // notices that the restore was incomplete.
  if (!leftOut.empty()) {
    run.console.Message("tslctl: not restored: " + Join(leftOut) + " (partial; add --partial to restore it)");
    return kExitFailure;
  }
  return result;
}

int Erase(const Options& options) {
  const std::vector<LONG> items = ItemsOption(options, {});
  // Asked before the phone is opened, so a refusal leaves it untouched.
  if (!Confirmed(options, "erase", "Erase " + Names(items) + " on the phone?")) {
    std::fprintf(stderr, "Nothing erased.\n");
    return kExitFailure;
  }
  Run run(options);
  std::optional<SavedSnapshot> snapshot;
  if (!options.noSnapshot) snapshot = TakeSnapshot(run, items, "erase");
  run.Select(items);
  const int status = run.Task(&ITSLEngine::ErasePhone, "the erase");
  if (status != kExitOk) {
    TellSnapshot(run, options, snapshot);
    return status;
  }
  run.console.Summary("Erased " + Names(items) + " on the phone; " + std::to_string(run.console.ItemErrors()) +
                      " error(s)");
  // Shown after a successful erase too, unlike in restore, where the way back is told only when
  // something went wrong.
  if (snapshot) run.console.Summary("To undo: " + PutBackCommand(options, *snapshot));
  const int result = run.ItemStatus("erased on the phone");
  if (result != kExitOk) TellSnapshot(run, options, snapshot);
  return result;
}

// Checks a backup without a phone: every file its manifest names, complete and partial.
int Verify(const Options& options) {
  const fs::path dir = options.args[0];
  const std::optional<Manifest> manifest = ReadManifest(dir);
  if (!manifest) throw CFailure(dir.string() + " has no " + kManifestName + ", so its files cannot be checked");
  int bad = 0;
  // Goes on after a bad file, so one run reports all of them.
  for (const auto* list : {&manifest->files, &manifest->partial}) {
    for (const ManifestFile& entry : *list) {
      if (const std::string problem = CheckFile(dir, entry); !problem.empty()) {
        ++bad;
        std::fprintf(stderr, "error: %s: %s\n", (dir / entry.name).c_str(), problem.c_str());
      }
    }
  }
  std::vector<std::string> partial;
  for (const ManifestFile& entry : manifest->partial) {
    // A sound file's entry has the backup file as its `part` and a different name, so this keeps
    // the backup files only.
    if (entry.part == entry.name) partial.push_back(entry.name);
  }
  // --quiet drops the summary; the error lines above and the exit code remain.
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
    // A number can parse and still belong to no item, hence the second test.
    if (!item || FindItem(*item) == nullptr) throw CFailure("\"" + options.args[0] + "\" is no engine item", kExitUsage);
    root = *item;
  }
  Run run(options);
  run.PrintTree(root, run.Query(&ITSLEngine::QuerySupport, root), "supported", "not supported");
  return run.Finish();
}

int Memory(const Options& options) {
  Run run(options, false);
  // Loads complete files only and does not check them against the manifest, unlike a restore.
  run.LoadFiles(options.args[0], PresentFiles(options.args[0]));
  run.PrintTree(TSL_ENG_ITEM_PHONE, run.Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE), "in memory",
                "not in memory");
  return kExitOk;
}

int Clock(const Options& options) {
  DATE value = 0;
  // The date is the second argument, so a call with arguments needs at least two. It is parsed
  // before the phone is opened, and bad text fails without reaching it.
  if (!options.args.empty() && !ParseDate(options.args[1], value)) {
    throw CFailure("\"" + options.args[1] + "\" is neither YYYY-MM-DDTHH:MM[:SS] nor an OLE date number", kExitUsage);
  }
  Run run(options);
  if (!options.args.empty()) Check(run.Engine().put_PhoneDateTime(value), "cannot set the phone's clock");
  // Read back even after setting, so the line printed is the phone's own clock and not the value
  // asked for.
  Check(run.Engine().get_PhoneDateTime(&value), "cannot read the phone's clock");
  std::printf("%s\n", DateText(value).c_str());
  return run.Finish();
}

int SimFit(const Options& options) {
  Run run(options);
  const fs::path path = fs::path(options.args[0]) / BackupFileName(TSL_ENG_ITEM_PHONEBOOK);
  // The phonebook must be in the engine's memory before the question below, which is about the
  // contacts loaded here. Nothing is written to the phone.
  Check(run.Engine().ReadFile(TSL_ENG_ITEM_PHONEBOOK, BSTR(Utf8ToUtf16(path.string()))), "cannot load " + path.string());
  VARIANT_BOOL fits = VARIANT_FALSE;
  Check(run.Engine().IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM, &fits), "cannot ask about the SIM");
  std::printf("%s\n", fits == VARIANT_TRUE ? "The SIM contacts fit on the SIM." : "The SIM contacts do not fit on the SIM.");
  return run.Finish();
}

int Register(const Options& options) {
  // Opens no Run, since registering must work before there is a registered engine to open.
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
  // Any command not named above is handed to the script runner, so a new command needs its line
  // before this one.
  return RunScript(options);
}

}  // namespace tslctl

// What the commands share: the person's session with the engine, and the steps that backups,
// restores, erases and copies are made of.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tslctl/Console.h"
#include "tslctl/Failure.h"
#include "tslctl/Format.h"
#include "tslctl/Items.h"
#include "tslctl/Options.h"
#include "tslctl/Session.h"

namespace tslctl {

// An engine call that must succeed; its error object's text goes into the failure.
void Check(HRESULT hr, const std::string& what);
// "a, b, c", or "nothing".
std::string Join(const std::vector<std::string>& parts);
// The items' short names, joined.
std::string Names(const std::vector<LONG>& items);
// The items' short names as an --items LIST.
std::string ItemListText(const std::vector<LONG>& items);
// --items as engine items, or `fallback` without it; a bad list is a usage error.
std::vector<LONG> ItemsOption(const Options& options, std::vector<LONG> fallback);

// A backup file to load: its top-level item and its name in the backup's folder.
struct ChosenFile {
  LONG item;
  std::string name;
};

// For a folder that holds none of the backup files: which files were looked for.
CFailure NoBackupFiles(const std::filesystem::path& dir);

// The person's session: the engine with the console as its listener.
struct Run {
  explicit Run(const Options& options, bool attachPhone = true) : console(options), session(options, attachPhone) {
    session.Sink().SetListener([this](const EngineEvent& e) { console.OnEvent(e); });
    // A failure while the phone attached (its identifier, media type ...) fails the run, but
    // not the task that follows.
    attachFailed = console.TaskFailed();
  }
  // The exit status of a command that ran to its end: 1 when the engine reported a failure
  // on the way, which the console has shown.
  int Finish() { return attachFailed || console.TaskFailed() || console.ItemErrors() > 0 ? kExitFailure : kExitOk; }
  ITSLEngine& Engine() { return session.Engine(); }

  void Select(const std::vector<LONG>& items) {
    for (const LONG item : items) {
      Check(Engine().Select(static_cast<TSLEngItem>(item), VARIANT_TRUE), "cannot select " + ItemLabel(item));
    }
  }

  // Starts a phone task and waits for its end; throws for a task that could not start, and
  // returns the exit status: 130 after Ctrl-C, 1 when the task failed as a whole.
  int Task(HRESULT (ITSLEngine::*start)(), const std::string& what) {
    Check((Engine().*start)(), "cannot start " + what);
    const bool interrupted = session.WaitForTask();
    console.FinishProgress();
    if (interrupted) {
      console.Message("tslctl: " + what + " cancelled");
      return kExitInterrupted;
    }
    return console.TaskFailed() ? kExitFailure : kExitOk;
  }

  // After a task that ended as a whole: a per-item error means some data was not `done` in full,
  // which the exit status says as well as the error lines.
  int ItemStatus(const std::string& done) {
    if (console.ItemErrors() == 0) return attachFailed ? kExitFailure : kExitOk;
    console.Message("tslctl: some data was not " + done + " in full; see the errors above");
    return kExitFailure;
  }

  // The items QueryMemory or QuerySupport reports below `item`.
  std::vector<LONG> Query(HRESULT (ITSLEngine::*query)(TSLEngItem), LONG item) {
    console.ClearFound();
    Check((Engine().*query)(static_cast<TSLEngItem>(item)), "cannot query " + ItemLabel(item));
    return console.Found();
  }

  // What a read of `asked` brought into memory. QueryMemory names more: a contact's group marks
  // the caller groups as in memory, though their names, tones and icons were not read.
  std::vector<LONG> ReadItems(const std::vector<LONG>& asked) {
    std::vector<LONG> read = Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE);
    std::erase_if(read, [&](LONG item) { return !InAny(item, asked); });
    return read;
  }

  // Of `leaves`, those the attached phone can only read (a first-generation model's), taken out.
  std::vector<LONG> TakeReadOnly(std::vector<LONG>& leaves) {
    BSTR phoneId, phoneType;
    MediaType media = MEDIA_UNKNOWN;
    std::vector<LONG> readOnly;
    if (FAILED(Engine().GetPhoneInfo(&phoneId, &phoneType, &media)) ||
        !tsleng::IsFirstGeneration(Utf16ToUtf8(phoneType.str()))) {
      return readOnly;
    }
    for (const LONG item : tsleng::kReadOnlyOnFirstGeneration) {
      if (std::find(leaves.begin(), leaves.end(), item) != leaves.end()) readOnly.push_back(item);
    }
    std::erase_if(leaves, [&](LONG l) { return std::find(readOnly.begin(), readOnly.end(), l) != readOnly.end(); });
    return readOnly;
  }

  // Loads the chosen backup files of dir; returns the top-level items loaded.
  std::vector<LONG> LoadFiles(const std::filesystem::path& dir, const std::vector<ChosenFile>& files) {
    std::vector<LONG> loaded;
    int failures = 0;
    for (const ChosenFile& file : files) {
      const std::filesystem::path path = dir / file.name;
      const HRESULT hr = Engine().ReadFile(static_cast<TSLEngItem>(file.item), BSTR(Utf8ToUtf16(path.string())));
      if (SUCCEEDED(hr)) {
        loaded.push_back(file.item);
      } else {
        ++failures;
        console.Message("error: cannot load " + path.string() + ": " + FailureWithCode(hr));
      }
    }
    if (failures > 0) throw CFailure(std::to_string(failures) + " backup file(s) in " + dir.string() + " did not load");
    if (loaded.empty()) throw NoBackupFiles(dir);
    return loaded;
  }

  // The catalogue below `root` as an indented tree, marking the items in `marked`.
  void PrintTree(LONG root, const std::vector<LONG>& marked, const char* yes, const char* no) {
    const CatalogueItem* top = FindItem(root);
    for (const CatalogueItem& item : Catalogue()) {
      if (!IsInSubtree(item.id, root)) continue;
      const bool mark = std::find(marked.begin(), marked.end(), item.id) != marked.end();
      std::printf("%*s%s (%ld): %s\n", 2 * (item.depth - top->depth), "", item.name.c_str(),
                  static_cast<long>(item.id), mark ? yes : no);
    }
  }

  CConsole console;
  CSession session;
  bool attachFailed = false;
};

// A folder of its own for what a command reads and writes on the way, gone at the end: it holds
// phone data, passwords among them, so only its owner may enter it.
class CWorkFolder {
 public:
  CWorkFolder();
  ~CWorkFolder();
  CWorkFolder(const CWorkFolder&) = delete;
  CWorkFolder& operator=(const CWorkFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What a backup wrote into its folder.
struct WrittenBackup {
  std::vector<std::string> complete;  // file names
  std::vector<std::string> partial;   // parts read with errors, by their complete name; written as NAME.partial.csv
};

// Saves every top-level part in memory into dir and then, last and atomically, the manifest. A
// part that had errors in `errorItems` goes to NAME.partial.csv, so that it never replaces a
// complete NAME.csv. The manifest records for each file the items it holds whole, those read
// with errors and those whose read failed, and `command`, what made it. Private folders
// (snapshots) get files only their owner may read.
// `held` is the folder's Write lock when the caller took it already; else SaveBackup takes it.
class CFolderLock;
WrittenBackup SaveBackup(Run& run, const std::filesystem::path& dir, const std::vector<LONG>& inMemory,
                         const std::vector<LONG>& errorItems, bool privateFiles, const std::string& command,
                         CFolderLock* held = nullptr);

// A snapshot folder and the items it holds.
struct SavedSnapshot {
  std::filesystem::path dir;
  std::vector<LONG> items;
};

// Before a change to the phone: reads `items` from the phone into `dir` (a snapshot, or a work
// folder where none is kept). Throws CFailure (nothing changed) when that read had errors or was
// interrupted. The memory is left empty and nothing selected.
void ReadBeforeChange(Run& run, const std::filesystem::path& dir, const std::vector<LONG>& items, const std::string& what);
// The same into a new snapshot folder. It is kept by KeepSnapshot once the change goes ahead, and
// taken away by DropSnapshot when it does not.
SavedSnapshot TakeSnapshot(Run& run, const std::vector<LONG>& items, const std::string& what);
void KeepSnapshot(const SavedSnapshot& snapshot);
void DropSnapshot(const SavedSnapshot& snapshot);
// The command that puts the phone of `options` back from the snapshot.
std::string PutBackCommand(const Options& options, const SavedSnapshot& snapshot);
// After a change that reached the phone only in part: where the earlier data is.
void TellSnapshot(Run& run, const Options& options, const std::optional<SavedSnapshot>& snapshot);

// Whether to go ahead with a change `question` asks about: --yes, else the person's answer on a
// terminal; without a terminal it throws a usage error that asks for --yes.
bool Confirmed(const Options& options, const std::string& command, const std::string& question);
// Before a change reads anything: without --yes or --dry-run there must be a terminal to ask on.
void RequireAnswerer(const Options& options, const std::string& command);
// Names each of `lines` (what the change does, item by item) and asks: with --dry-run they go to
// standard output and nothing is asked (false); with --yes it goes ahead; else the person answers.
bool GoAhead(const Options& options, const std::string& heading, const std::vector<std::string>& lines);

}  // namespace tslctl

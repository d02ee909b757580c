#include "tslctl/Commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "platform/registry.h"
#include "tslctl/Console.h"
#include "tslctl/Failure.h"
#include "tslctl/Install.h"
#include "tslctl/Items.h"
#include "tslctl/Script.h"
#include "tslctl/ScriptLine.h"
#include "tslctl/Session.h"

namespace fs = std::filesystem;

namespace tslctl {

namespace {

// An engine call that must succeed; its error object's text goes into the failure.
void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw CFailure(what + ": " + FailureWithCode(hr));
}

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

std::vector<LONG> ItemsOption(const Options& options, std::vector<LONG> fallback) {
  if (!options.hasItems) return fallback;
  std::vector<LONG> items;
  std::string error;
  if (!ParseItemList(options.items, items, error)) throw CFailure(error, kExitUsage);
  return items;
}

// The person's session: the engine with the console as its listener.
struct Run {
  explicit Run(const Options& options, bool attachPhone = true) : console(options), session(options, attachPhone) {
    session.Sink().SetListener([this](const EngineEvent& e) { console.OnEvent(e); });
  }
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
    if (console.ItemErrors() == 0) return kExitOk;
    console.Message("tslctl: some data was not " + done + " in full; see the errors above");
    return kExitFailure;
  }

  // The items QueryMemory or QuerySupport reports below `item`.
  std::vector<LONG> Query(HRESULT (ITSLEngine::*query)(TSLEngItem), LONG item) {
    console.ClearFound();
    Check((Engine().*query)(static_cast<TSLEngItem>(item)), "cannot query " + ItemLabel(item));
    return console.Found();
  }

  // Loads every backup file in dir; returns the top-level items loaded.
  std::vector<LONG> LoadFiles(const fs::path& dir) {
    std::vector<LONG> loaded;
    int failures = 0;
    for (const BackupFile& file : BackupFiles()) {
      const fs::path path = dir / file.fileName;
      if (!fs::exists(path)) continue;
      const HRESULT hr = Engine().ReadFile(static_cast<TSLEngItem>(file.item), BSTR(Utf8ToUtf16(path.string())));
      if (SUCCEEDED(hr)) {
        loaded.push_back(file.item);
      } else {
        ++failures;
        console.Message("error: cannot load " + path.string() + ": " + FailureWithCode(hr));
      }
    }
    if (failures > 0) throw CFailure(std::to_string(failures) + " backup file(s) in " + dir.string() + " did not load");
    if (loaded.empty()) {
      std::string names;
      for (const BackupFile& file : BackupFiles()) {
        if (!names.empty()) names += ", ";
        names += file.fileName;
      }
      throw CFailure("no backup files in " + dir.string() + " (looked for " + names + ")");
    }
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
};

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
  const bool knowsNetwork = SUCCEEDED(run.session.Sim().GetNetworkType(&network));
  static const char* const kMedia[] = {"unknown", "driver", "RS-232", "IrDA", "Bluetooth", "USB"};
  std::printf("Phone identifier: %s\nProduct code:     %s\nMedia type:       %ld (%s)\n",
              Utf16ToUtf8(phoneId.str()).c_str(), Utf16ToUtf8(phoneType.str()).c_str(), static_cast<long>(media),
              media >= 0 && media <= 5 ? kMedia[media] : "?");
  if (knowsNetwork) std::printf("Network type:     %ld (%s)\n", static_cast<long>(network), NetworkName(network));
  std::printf("Clock:            %s\n", DateText(clock).c_str());
  return kExitOk;
}

int Backup(const Options& options) {
  const std::vector<LONG> items = ItemsOption(options, {TSL_ENG_ITEM_PHONE});
  const fs::path dir = options.args[0];
  Run run(options);
  run.Select(items);
  if (const int status = run.Task(&ITSLEngine::ReadPhone, "the read"); status != kExitOk) {
    run.console.Message("tslctl: nothing written to " + dir.string());
    return status;
  }
  const std::vector<LONG> inMemory = run.Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE);
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw CFailure("cannot create " + dir.string() + ": " + error.message());
  std::vector<std::string> written;
  for (const BackupFile& file : BackupFiles()) {
    if (std::none_of(inMemory.begin(), inMemory.end(), [&](LONG i) { return IsInSubtree(i, file.item); })) continue;
    const fs::path path = dir / file.fileName;
    Check(run.Engine().WriteFile(static_cast<TSLEngItem>(file.item), BSTR(Utf8ToUtf16(path.string()))),
          "cannot write " + path.string());
    written.push_back(file.fileName);
  }
  std::vector<LONG> read;
  std::copy_if(inMemory.begin(), inMemory.end(), std::back_inserter(read), [](LONG i) { return i != 0; });
  run.console.Summary("Read " + std::to_string(read.size()) + " item(s): " + Names(read) + "; wrote to " +
                      dir.string() + ": " + Join(written) + "; " + std::to_string(run.console.ItemErrors()) +
                      " error(s)");
  return run.ItemStatus("read from the phone");
}

int Restore(const Options& options) {
  const fs::path dir = options.args[0];
  std::vector<LONG> items = ItemsOption(options, {});
  Run run(options);
  const std::vector<LONG> loaded = run.LoadFiles(dir);
  if (!options.hasItems) items = loaded;
  run.Select(items);
  const int status = run.Task(&ITSLEngine::WritePhone, "the write");
  if (status != kExitOk) return status;
  run.console.Summary("Wrote " + Names(items) + " to the phone; " + std::to_string(run.console.ItemErrors()) +
                      " error(s)");
  return run.ItemStatus("written to the phone");
}

int Erase(const Options& options) {
  const std::vector<LONG> items = ItemsOption(options, {});
  if (!options.yes) {
    if (isatty(STDIN_FILENO) != 1) {
      throw CFailure("erase: refusing to erase without a terminal to confirm on; add --yes", kExitUsage);
    }
    std::fprintf(stderr, "Erase %s on the phone? This cannot be undone. [y/N] ", Names(items).c_str());
    std::string answer;
    std::getline(std::cin, answer);
    if (answer != "y" && answer != "Y" && answer != "yes") {
      std::fprintf(stderr, "Nothing erased.\n");
      return kExitFailure;
    }
  }
  Run run(options);
  run.Select(items);
  const int status = run.Task(&ITSLEngine::ErasePhone, "the erase");
  if (status != kExitOk) return status;
  run.console.Summary("Erased " + Names(items) + " on the phone; " + std::to_string(run.console.ItemErrors()) +
                      " error(s)");
  return run.ItemStatus("erased on the phone");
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
  return kExitOk;
}

int Memory(const Options& options) {
  Run run(options, false);
  run.LoadFiles(options.args[0]);
  run.PrintTree(TSL_ENG_ITEM_PHONE, run.Query(&ITSLEngine::QueryMemory, TSL_ENG_ITEM_PHONE), "in memory",
                "not in memory");
  return kExitOk;
}

int Clock(const Options& options) {
  DATE value = 0;
  if (!options.args.empty() && !ParseDate(options.args[1], value)) {
    throw CFailure("\"" + options.args[1] + "\" is neither YYYY-MM-DDTHH:MM[:SS] nor an OLE date number", kExitUsage);
  }
  Run run(options);
  if (!options.args.empty()) Check(run.Engine().put_PhoneDateTime(value), "cannot set the phone's clock");
  Check(run.Engine().get_PhoneDateTime(&value), "cannot read the phone's clock");
  std::printf("%s\n", DateText(value).c_str());
  return kExitOk;
}

int SimFit(const Options& options) {
  Run run(options);
  const fs::path path = fs::path(options.args[0]) / "phonebook.csv";
  Check(run.Engine().ReadFile(TSL_ENG_ITEM_PHONEBOOK, BSTR(Utf8ToUtf16(path.string()))), "cannot load " + path.string());
  VARIANT_BOOL fits = VARIANT_FALSE;
  Check(run.Engine().IsWrittenToSim(TSL_ENG_ITEM_CONTACTS_SIM, &fits), "cannot ask about the SIM");
  std::printf("%s\n", fits == VARIANT_TRUE ? "The SIM contacts fit on the SIM." : "The SIM contacts do not fit on the SIM.");
  return kExitOk;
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
  if (c == "support") return Support(options);
  if (c == "memory") return Memory(options);
  if (c == "clock") return Clock(options);
  if (c == "sim-fit") return SimFit(options);
  if (c == "register") return Register(options);
  if (c == "unregister") return Unregister(options);
  return RunScript(options);
}

}  // namespace tslctl

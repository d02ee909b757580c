#include "tslctl/Options.h"

#include <algorithm>
#include <cstdint>

namespace tslctl {

namespace {

struct CommandInfo {
  const char* name;
  const char* synopsis;
  const char* help;
  std::size_t minArgs;
  std::size_t maxArgs;
  bool takesItems;
  bool needsItems;
  bool takesYes;
  bool takesSnapshot;  // --no-snapshot
  bool takesPartial;   // --partial
  bool takesDryRun = false;  // --dry-run
};

constexpr CommandInfo kCommands[] = {
    {"info", "info", "Prints the attached phone's identifier, product code, media type and clock.", 0, 0, false,
     false, false, false, false},
    {"backup", "backup DIR [--items LIST]",
     "Reads the selected items (default: all) from the phone and writes one backup file per top-level item\n"
     "that holds data into DIR (phonebook.csv, calendar.csv, profiles.csv, ease-of-use.csv, messages.csv,\n"
     "advanced.csv, fun.csv) and its manifest, backup.json. A part read with errors is written as\n"
     "NAME.partial.csv and leaves an earlier complete NAME.csv as it was.",
     1, 1, true, false, false, false, false},
    {"restore", "restore DIR [--items LIST] [--add] [--partial] [--erase-missing] [--yes] [--dry-run] [--no-snapshot]",
     "Checks DIR's files against its manifest (backup.json) and writes to the phone exactly the items the\n"
     "backup holds (read without errors; with --partial also those read with errors), or those of LIST.\n"
     "Each such item on the phone is replaced; what the backup does not hold stays as it is. It names\n"
     "each item and how many records the phone and the backup hold, asks on a terminal (without one it\n"
     "refuses unless --yes is given; --dry-run only prints the list) and saves what it replaces as a\n"
     "snapshot first. --add adds the backup's records to the phone's instead of replacing them (a record\n"
     "the phone holds already is not added twice; a setting in the backup replaces the phone's).\n"
     "An item of LIST the backup does not hold is refused, unless --erase-missing says to empty it.",
     1, 1, true, false, true, true, true, true},
    {"erase", "erase --items LIST [--yes] [--dry-run] [--no-snapshot]",
     "Saves the listed items as a snapshot, then erases them on the phone. Names each item and how many\n"
     "records it holds and asks on a terminal; without one it refuses unless --yes is given. --dry-run\n"
     "only prints the list.",
     0, 0, true, true, true, true, false, true},
    {"verify", "verify DIR", "Checks every file of the backup in DIR against its manifest (backup.json); needs no phone.",
     1, 1, false, false, false, false, false},
    {"support", "support [ITEM]",
     "Prints the catalogue (below ITEM, default: all) as a tree and whether the phone supports each item.", 0, 1,
     false, false, false, false, false},
    {"memory", "memory DIR", "Loads DIR's backup files and prints the catalogue marking what is in memory.", 1, 1,
     false, false, false, false, false},
    {"clock", "clock [set DATETIME]",
     "Prints the phone's clock, or sets it (DATETIME: \"YYYY-MM-DDTHH:MM[:SS]\" or an OLE date number).", 0, 2,
     false, false, false, false, false},
    {"sim-fit", "sim-fit DIR", "Loads DIR's phonebook file and tells whether its SIM contacts fit on the SIM.", 1,
     1, false, false, false, false, false},
    {"register", "register", "Registers the engine and the simulated phone and imports the model table.", 0, 0,
     false, false, false, false, false},
    {"unregister", "unregister", "Removes the registration of the engine and the simulated phone.", 0, 0, false,
     false, false, false, false},
    // Export to and import from vCard and iCalendar.
    {"export", "export DIR OUT",
     "Writes the backup in DIR as OUT/contacts.vcf (vCard 4.0), OUT/calendar.ics (iCalendar) and\n"
     "OUT/messages.json, each when DIR holds its backup file; needs no phone.",
     2, 2, false, false, false, false, false},
    {"import", "import FILE... DIR",
     "Reads vCard (.vcf) and iCalendar (.ics) files and writes them into DIR as backup files with their\n"
     "manifest, for `tslctl restore DIR`. What the phone has no place for is named in a warning; a\n"
     "malformed file is an error naming the file and line, and then nothing is written. Needs no phone.",
     2, SIZE_MAX, false, false, false, false, false},
    // One phone onto another.
    {"copy", "copy --from IMAGE [--to IMAGE] [--items LIST] [--yes] [--dry-run] [--partial] [--no-snapshot]",
     "Reads LIST (default: all) from the phone --from and writes it to the phone --to (default: the phone\n"
     "the other commands use), replacing what the second phone held of the items the first one has. It\n"
     "saves that as a snapshot first, holds both phones for the whole run, and names what the second phone\n"
     "did not take as it was read. A part read with errors is not written unless --partial is given. Asks\n"
     "for confirmation on a terminal; without one it refuses unless --yes is given. --dry-run names what\n"
     "the copy would replace and changes nothing.",
     0, 0, true, false, true, true, true, true},
    {"snapshots", "snapshots",
     "Lists the snapshots kept (the last ten), newest first: when, the command that took it, the phone\n"
     "and the items it holds, each with the command that puts it back.",
     0, 0, false, false, false, false, false},
    {"script", "script [FILE]",
     "Runs one engine call per line from FILE (default: standard input) and prints every result and event\n"
     "in a stable form (see README.md, \"The client: tslctl\").",
     0, 1, false, false, false, false, false},
};

// The pointer leads into the constant table, so it stays valid for the whole run. The name must
// match exactly, capitals included.
const CommandInfo* FindCommand(std::string_view name) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [&](const CommandInfo& c) { return name == c.name; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

constexpr const char* kGlobalHelp =
    "Options:\n"
    "  --registry FILE  the registry file to use (sets TSL_REGISTRY)\n"
    "  --phone IMAGE    the phone image to attach (default: a per-user copy of the demo phone)\n"
    "  --events         print every engine event as the script command does\n"
    "  --quiet          print no progress and no summary\n"
    "  --help           this help, or a command's help after the command\n"
    "LIST: comma-separated engine items by number or name, e.g. phonebook,calendar or 105,150.\n"
    "Exit status: 0 success, 1 the engine reported a failure (also per-item errors of a backup, restore,\n"
    "erase or copy) or a question was answered no, 2 usage error (also a change without a terminal to\n"
    "confirm on and without --yes), 130 interrupted.\n";

}  // namespace

std::string ParseOptions(std::span<const std::string> args, Options& options) {
  options = Options();
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    if (arg.starts_with("--")) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        hasValue = true;
      }
    }
    const auto takeValue = [&](std::string& target) -> bool {
      if (!hasValue) {
        if (i + 1 >= args.size()) return false;
        value = args[++i];
      }
      target = value;
      return true;
    };
    if (arg == "--from" || arg == "--to") {
      if (!takeValue(arg == "--from" ? options.from : options.to)) return arg + " needs a value";
    } else if (arg == "--registry" || arg == "--phone" || arg == "--items") {
      std::string& target = arg == "--registry" ? options.registry : arg == "--phone" ? options.phone : options.items;
      if (!takeValue(target)) return arg + " needs a value";
      if (arg == "--items") options.hasItems = true;
    } else if (hasValue) {
      return arg + " takes no value";
    } else if (arg == "--events") {
      options.events = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--yes") {
      options.yes = true;
    } else if (arg == "--no-snapshot") {
      options.noSnapshot = true;
    } else if (arg == "--partial") {
      options.partial = true;
    } else if (arg == "--dry-run") {
      options.dryRun = true;
    } else if (arg == "--add") {
      options.add = true;
    } else if (arg == "--erase-missing") {
      options.eraseMissing = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return "unknown option " + arg;
    } else if (options.command.empty()) {
      options.command = arg;
    } else {
      options.args.push_back(arg);
    }
  }
  if (options.command.empty()) return options.help ? "" : "no command given";
  const CommandInfo* command = FindCommand(options.command);
  if (command == nullptr) return "unknown command " + options.command;
  if (options.help) return "";
  if (options.hasItems && !command->takesItems) return options.command + " takes no --items";
  if (command->needsItems && !options.hasItems) return options.command + " needs --items LIST";
  if (options.yes && !command->takesYes) return options.command + " takes no --yes";
  if (options.noSnapshot && !command->takesSnapshot) return options.command + " takes no --no-snapshot";
  if (options.partial && !command->takesPartial) return options.command + " takes no --partial";
  if (options.dryRun && !command->takesDryRun) return options.command + " takes no --dry-run";
  if ((options.add || options.eraseMissing) && options.command != "restore") {
    return options.command + " takes no " + (options.add ? "--add" : "--erase-missing");
  }
  if (options.add && options.noSnapshot) {
    return "restore --add takes its snapshot always (it rewrites what the phone holds): leave out --no-snapshot";
  }
  if (options.add && options.eraseMissing) return "restore takes --add or --erase-missing, not both";
  if (options.command == "copy") {
    if (options.from.empty()) return "copy needs --from IMAGE";
    if (!options.phone.empty() && !options.to.empty()) return "copy takes the second phone from --to or --phone, not both";
  } else if (!options.from.empty() || !options.to.empty()) {
    return options.command + " takes no --from or --to";
  }
  if (options.args.size() < command->minArgs || options.args.size() > command->maxArgs) {
    return "usage: tslctl " + std::string(command->synopsis);
  }
  if (options.command == "clock" && !options.args.empty() && (options.args.size() != 2 || options.args[0] != "set")) {
    return "usage: tslctl " + std::string(command->synopsis);
  }
  return "";
}

// A name that is not in the table, the empty one included, gives the general help with every
// command's synopsis. The options and exit statuses are appended in both cases.
std::string HelpText(std::string_view name) {
  if (const CommandInfo* command = FindCommand(name)) {
    return "usage: tslctl [options] " + std::string(command->synopsis) + "\n" + command->help + "\n" + kGlobalHelp;
  }
  std::string text = "usage: tslctl [options] COMMAND [ARGS]\nCommands:\n";
  for (const CommandInfo& command : kCommands) text += "  " + std::string(command.synopsis) + "\n";
  return text + kGlobalHelp;
}

}  // namespace tslctl

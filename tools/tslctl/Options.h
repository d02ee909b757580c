// The command line: global options, the command and its arguments, and the help texts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tslctl {

struct Options {
  std::string command;
  std::vector<std::string> args;
  std::string registry;  // --registry FILE
  std::string phone;     // --phone IMAGE
  std::string items;     // --items LIST
  bool hasItems = false;
  bool events = false;
  bool quiet = false;
  bool yes = false;
  bool noSnapshot = false;  // restore and erase go ahead without a snapshot
  bool partial = false;     // restore loads NAME.partial.csv where there is one
  bool dryRun = false;      // restore, erase and copy say what they would change, and change nothing
  bool add = false;         // restore adds the backup's records to the phone's
  bool eraseMissing = false;  // restore empties on the phone the items of --items the backup does not hold
  bool help = false;
  // copy: the phone read and the phone written.
  std::string from;  // --from IMAGE
  std::string to;    // --to IMAGE
};

// Fills `options` from the arguments after the program name. Returns the usage error, or ""
// when the line is well formed for its command (with --help, only the options are checked).
std::string ParseOptions(std::span<const std::string> args, Options& options);

// The general help, or the help of one command.
std::string HelpText(std::string_view command);

}  // namespace tslctl

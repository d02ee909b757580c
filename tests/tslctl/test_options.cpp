/*
 * Checks how the tslctl command line is parsed and what its help says. ParseOptions fills an
 * Options and returns an error message, which is empty when the line is accepted, so good lines
 * are compared with an empty string and bad ones searched for a fragment of the expected message.
 * The tests only parse; no command is run.
 */
#include <gtest/gtest.h>

#include "tslctl/Options.h"

namespace tslctl {
namespace {

// Takes the arguments by value, so braced lists and the const rows of the tables below can both be
// passed, and ParseOptions works on a copy.
std::string Parse(std::vector<std::string> args, Options& options) { return ParseOptions(args, options); }

TEST(Options, GlobalOptionsGoAnywhere) {
  Options o;
  // Options stand before, between and after the command and its argument, and values come both as
  // the next word and after an equals sign.
  ASSERT_EQ(Parse({"--registry", "r.reg", "backup", "--quiet", "dir", "--items=phonebook,105", "--phone=p.json",
                   "--events"},
                  o),
            "");
  EXPECT_EQ(o.command, "backup");
  EXPECT_EQ(o.args, std::vector<std::string>{"dir"});
  EXPECT_EQ(o.registry, "r.reg");
  EXPECT_EQ(o.phone, "p.json");
  EXPECT_TRUE(o.hasItems);
  // The list is kept as typed; parsing does not turn it into item ids.
  EXPECT_EQ(o.items, "phonebook,105");
  EXPECT_TRUE(o.quiet);
  EXPECT_TRUE(o.events);
  EXPECT_FALSE(o.yes);
}

TEST(Options, WellFormedCommandLines) {
  // A lone "-" counts as an argument, not as an unknown option. The copy target may come from --to
  // or from --phone, but the table of errors below refuses both together.
  const std::vector<std::vector<std::string>> good = {
      {"info"},
      {"erase", "--items", "contacts", "--yes"},
      {"support"},
      {"support", "contacts-sim"},
      {"clock"},
      {"clock", "set", "2024-05-01T12:00"},
      {"script"},
      {"script", "-"},
      {"register"},
      {"--help"},
      {"backup", "--help"},  // help is given even without the command's arguments
      {"copy", "--from", "a.json", "--to", "b.json", "--items", "phonebook", "--yes", "--partial", "--no-snapshot"},
      {"copy", "--from=a.json", "--phone", "b.json"},
  };
  for (const auto& args : good) {
    // A fresh Options for each row keeps a flag set by one command line from leaking into the
    // next.
    Options o;
    EXPECT_EQ(Parse(args, o), "") << args[0];
  }
}

TEST(Options, UsageErrorsAreNamed) {
  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{}, "no command"},
      {{"bogus"}, "unknown command bogus"},
      {{"info", "--frobnicate"}, "unknown option --frobnicate"},
      {{"backup"}, "usage: tslctl backup DIR"},
      {{"backup", "a", "b"}, "usage: tslctl backup DIR"},
      {{"erase"}, "needs --items"},
      {{"info", "--items", "100"}, "takes no --items"},
      {{"backup", "dir", "--yes"}, "takes no --yes"},
      {{"backup", "dir", "--items"}, "--items needs a value"},
      {{"clock", "get", "x"}, "usage: tslctl clock"},
      {{"clock", "set"}, "usage: tslctl clock"},
      {{"info", "--quiet=1"}, "takes no value"},
      {{"copy", "--to", "b.json"}, "copy needs --from IMAGE"},
      {{"copy", "--from", "a.json", "--to", "b.json", "--phone", "c.json"}, "not both"},
      {{"copy", "--from"}, "--from needs a value"},
      {{"backup", "dir", "--from", "a.json"}, "backup takes no --from or --to"},
  };
  for (const auto& [args, message] : bad) {
    Options o;
    // The first row has no arguments at all, so args[0] may be read only after the empty check.
    EXPECT_NE(Parse(args, o).find(message), std::string::npos) << (args.empty() ? "" : args[0]) << ": " << Parse(args, o);
  }
}

TEST(Options, HelpNamesEveryCommandAndTheExitCodes) {
  const std::string help = HelpText("");
  for (const char* command : {"info", "backup DIR", "restore DIR", "erase --items LIST", "support [ITEM]",
                              "memory DIR", "clock", "sim-fit DIR", "register", "unregister", "script [FILE]",
                              "copy --from IMAGE"}) {
    EXPECT_NE(help.find(command), std::string::npos) << command;
  }
  EXPECT_NE(help.find("130"), std::string::npos);
  // Given a command's name, HelpText has to mention that command's own options.
  EXPECT_NE(HelpText("erase").find("--yes"), std::string::npos);
}

}  // namespace
}  // namespace tslctl

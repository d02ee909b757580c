// tslctl: the command-line client of the engine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "tslctl/Commands.h"
#include "tslctl/Failure.h"
#include "tslctl/Format.h"
#include "tslctl/Interrupt.h"
#include "tslctl/Options.h"

int main(int argc, char** argv) {
  using namespace tslctl;
#if defined(M_TOP_PAD)
  // A run holds a whole phone's data as many small records: growing the heap in large steps
  // spares a system call and a remapping every few hundred of them.
  mallopt(M_TOP_PAD, 64 << 20);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  if (const std::string error = ParseOptions(args, options); !error.empty()) {
    std::fprintf(stderr, "tslctl: %s\n%s", Printable(error).c_str(), "Try \"tslctl --help\".\n");
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(HelpText(options.command).c_str(), stdout);
    return kExitOk;
  }
  // Before anything reads the registry.
  if (!options.registry.empty()) setenv("TSL_REGISTRY", options.registry.c_str(), 1);
  InstallInterruptHandler();
  try {
    return RunCommand(options);
  } catch (const CFailure& failure) {
    std::fprintf(stderr, "tslctl: %s\n", Printable(failure.what()).c_str());
    return failure.ExitCode();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tslctl: %s\n", Printable(e.what()).c_str());
    return kExitFailure;
  }
}

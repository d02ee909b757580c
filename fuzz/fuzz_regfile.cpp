// The registry file parser on any text: it refuses the text with a file and line, or the tree it
// gives writes a text that parses to the same tree and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/regfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tsl::registry;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegTree tree;
  std::string error;
  if (!ParseRegText(text, "fuzz.reg", tree, error)) {
    fuzz::Require(error.rfind("fuzz.reg, line ", 0) == 0, "a refusal names the file and line");
    return 0;
  }
  const std::string written = FormatRegText(tree);
  RegTree again;
  fuzz::Require(ParseRegText(written, "written.reg", again, error), "what was written parses");
  fuzz::Require(again == tree, "the written text gives the same tree");
  fuzz::Require(FormatRegText(again) == written, "the same tree writes the same text");
  return 0;
}

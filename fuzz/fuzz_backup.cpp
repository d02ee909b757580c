// The backup reader on any bytes: a file either fails to load with the reader's own error, or
// loads into a tree that saves, loads again and saves to the very same files. The part target
// reads one part's file; the phone target reads the whole phone root from one file and saves it
// as the engine does, one file per top-level part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "items/CsvFile.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/TextFile.h"
#include "platform/exceptions.h"

#ifndef FUZZ_ROOT_PIT
#error "FUZZ_ROOT_PIT names the part the target loads (PIT_PHONE: the whole phone)"
#endif

namespace {

// Loads path's part under rootPit into phone; false when the reader refused the file.
bool Load(CPhone& phone, int rootPit, const std::string& path) {
  try {
    CTextFile file(path.c_str(), CTextFile::modeRead);
    CCsvFile csv(file, rootPit, nullptr);
    phone.LoadFromCsv(csv);
    return csv.GetObjectLinesRead() > 0;
  } catch (const std::exception& e) {
    // A refusal: the format error naming the file, or a value that does not fit.
    if (std::getenv("FUZZ_VERBOSE")) std::fprintf(stderr, "refused: %s\n", e.what());
    return false;
  }
}

void Save(CPhone& phone, int rootPit, const std::string& path) {
  std::remove(path.c_str());
  CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
  CCsvFile csv(file, rootPit, nullptr);
  phone.SaveToCsv(csv);
  file.Close();
}

// The parts the saved files hold: the one part, or every top-level part of the phone.
std::vector<int> SavedParts() {
  if (FUZZ_ROOT_PIT != PIT_PHONE) return {FUZZ_ROOT_PIT};
  return {PIT_PHONEBOOK, PIT_CALENDARGROUP, PIT_PROFILES, PIT_EASEOFUSE, PIT_MESSAGES, PIT_ADVANCED_FUNCTIONS,
          PIT_FUN_FUNCTIONS};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = fuzz::ScratchDir();
  const std::string input = dir + "/input.csv";
  fuzz::WriteFile(input, data, size);
  auto phone = std::make_unique<CPhone>();
  if (!Load(*phone, FUZZ_ROOT_PIT, input)) return 0;
  const std::vector<int> parts = SavedParts();
  const auto saved = [&](int part, const char* round) { return dir + "/" + std::to_string(part) + round + ".csv"; };
  try {
    for (const int part : parts) Save(*phone, part, saved(part, "first"));
  } catch (const CFileException&) {
    // A loaded value that cannot be written back (a sound file that cannot be made) is the
    // writer's error, not a broken tree.
    return 0;
  }
  auto again = std::make_unique<CPhone>();
  bool loadedAny = false;
  for (const int part : parts) {
    // A part without records saves a file without object lines, which loads nothing.
    const bool loaded = Load(*again, part, saved(part, "first"));
    loadedAny = loadedAny || loaded;
  }
  fuzz::Require(loadedAny, "what was saved loads again");
  for (const int part : parts) {
    Save(*again, part, saved(part, "second"));
    fuzz::Require(fuzz::ReadFile(saved(part, "first")) == fuzz::ReadFile(saved(part, "second")),
                  "a loaded backup saves to the same file twice");
  }
  return 0;
}

// The simulated phone's image loader on any bytes: an image is refused with the field at fault,
// or the phone it gives saves an image that loads to a phone saving the same image.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "qclsim/PhoneModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tsl::qclsim;
  Json image;
  try {
    image = Json::parse(data, data + size);
  } catch (const Json::exception&) {
    return 0;
  }
  PhoneState state;
  try {
    state.Load(image);
  } catch (const CImageError&) {
    return 0;
  }
  const Json saved = state.Save();
  PhoneState again;
  try {
    again.Load(saved);
  } catch (const CImageError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Require(false, "a saved image loads");
  }
  // The clock runs on between the two saves; every other section must come out the same.
  Json first = saved, second = again.Save();
  fuzz::Require(first.contains("clock") == second.contains("clock"), "the clock survives a save");
  first.erase("clock");
  second.erase("clock");
  fuzz::Require(first == second, "a loaded image saves the same image");
  return 0;
}

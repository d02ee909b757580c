// The simulated phone's image loader on any bytes: an image is refused with the field at fault,
// or the phone it gives saves an image that loads to a phone saving the same image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "qclsim/PhoneModel.h"

namespace {

using namespace tsl::qclsim;

// Parses as an attach does: the contact lists taken contact by contact.
Json Parse(PhoneState& state, std::string_view text) {
  CImageParser parser;
  state.Capture(parser);
  return parser.Parse(text);
}

std::string Saved(const PhoneState& state) {
  std::string text;
  CImageWriter out(text);
  state.Save(out);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PhoneState state;
  try {
    state.Load(Parse(state, std::string_view(reinterpret_cast<const char*>(data), size)));
  } catch (const Json::exception&) {
    return 0;
  } catch (const CImageError&) {
    return 0;
  }
  const std::string saved = Saved(state);
  PhoneState again;
  try {
    again.Load(Parse(again, saved));
  } catch (const Json::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Require(false, "a saved image is JSON");
  } catch (const CImageError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Require(false, "a saved image loads");
  }
  // The clock runs on between the two saves; every other section must come out the same.
  Json first = Json::parse(saved), second = Json::parse(Saved(again));
  fuzz::Require(first.contains("clock") == second.contains("clock"), "the clock survives a save");
  first.erase("clock");
  second.erase("clock");
  fuzz::Require(first == second, "a loaded image saves the same image");
  return 0;
}

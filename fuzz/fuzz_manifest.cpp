// The backup manifest reader on any bytes: it refuses them naming the manifest, never crashes, or
// the manifest it gives writes a file that reads back to the same manifest.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "tslctl/Failure.h"
#include "tslctl/Manifest.h"

namespace {

// Equality is spelled out field by field; the list overload below and the final round-trip check
// both rest on it.
bool Same(const tslctl::ManifestFile& a, const tslctl::ManifestFile& b) {
  return a.name == b.name && a.size == b.size && a.sha256 == b.sha256 && a.part == b.part &&
         a.knowsItems == b.knowsItems && a.whole == b.whole && a.partialItems == b.partialItems && a.failed == b.failed;
}

// Order counts: the same entries in another order are a mismatch. The size test comes first so
// that b[i] stays in range.
bool Same(const std::vector<tslctl::ManifestFile>& a, const std::vector<tslctl::ManifestFile>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path read = fs::path(fuzz::ScratchDir()) / "read", written = fs::path(fuzz::ScratchDir()) / "written";
  // The scratch folder lasts for the whole process, so from the second input on both folders exist
  // already, which create_directories accepts.
  fs::create_directories(read);
  fs::create_directories(written);
  fuzz::WriteFile((read / tslctl::kManifestName).string(), data, size);
  std::optional<tslctl::Manifest> manifest;
  // Only a CFailure counts as a refusal; any other exception escapes and ends the run as a crash.
  try {
    manifest = tslctl::ReadManifest(read);
  } catch (const tslctl::CFailure& failure) {
    // Comparing with 0 demands that the message begin with the manifest's full path, not just
    // contain it.
    fuzz::Require(std::string(failure.what()).find((read / tslctl::kManifestName).string()) == 0,
                  "a refusal names the manifest");
    return 0;
  }
  // The manifest was written just above, so an empty result breaks the invariant; stopping here
  // also guards the dereference below.
  fuzz::Require(manifest.has_value(), "a manifest that is there is read or refused");
  tslctl::WriteManifest(written, *manifest, fs::perms::owner_read | fs::perms::owner_write);
  const std::optional<tslctl::Manifest> again = tslctl::ReadManifest(written);
  fuzz::Require(again.has_value(), "what was written is there");
  // The parsed manifests are compared, not the bytes, so the input may be laid out differently
  // from the written file.
  fuzz::Require(again->tool == manifest->tool && again->date == manifest->date &&
                    again->productCode == manifest->productCode && again->phoneId == manifest->phoneId &&
                    again->command == manifest->command && Same(again->files, manifest->files) &&
                    Same(again->partial, manifest->partial),
                "the written manifest reads back the same");
  return 0;
}

// The manifest a backup carries (backup.json): which tool wrote it, when, from which phone, and the
// size and SHA-256 of every file it wrote, so that a restore can tell a damaged or shortened backup
// before anything reaches the phone. Parts whose read had errors are listed apart, as partial.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace tslctl {

inline constexpr const char* kManifestName = "backup.json";

struct ManifestFile {
  std::string name;  // a plain file name in the backup's folder
  std::uintmax_t size = 0;
  std::string sha256;
  std::string part;  // the backup file it belongs to: its own name, or the file a sound file goes with
  // For a backup file (not a sound file), the leaf items it holds as the read found them: whole
  // (read without an error), in part (read, with errors) and failed (not read at all). A manifest
  // of an earlier version does not say: then `knowsItems` is false.
  bool knowsItems = false;
  std::vector<LONG> whole;
  std::vector<LONG> partialItems;
  std::vector<LONG> failed;
};

struct Manifest {
  std::string tool;
  std::string date;
  std::string productCode;
  std::string phoneId;
  std::string command;  // what made it: "backup", or the command a snapshot was taken for
  std::vector<ManifestFile> files;    // complete parts and their sound files
  std::vector<ManifestFile> partial;  // parts read with errors, and their sound files

  // Every entry of `part` goes from `list`.
  static void DropPart(std::vector<ManifestFile>& list, const std::string& part);
  const ManifestFile* Find(const std::string& name) const;
  ManifestFile* Find(const std::string& name);
  bool IsPartial(const std::string& name) const;
};

// The local time now as a manifest's date ("2024-05-10T09:00:00").
std::string NowText();

// The manifest in dir; none when dir has no backup.json. Throws CFailure for one that cannot be
// read or is not a manifest, naming the file.
std::optional<Manifest> ReadManifest(const std::filesystem::path& dir);
// Writes dir/backup.json atomically (a new file renamed over the old one) with `mode`. Throws CFailure.
void WriteManifest(const std::filesystem::path& dir, const Manifest& manifest, std::filesystem::perms mode);

// The entry for dir/name as it is now. Throws CFailure when the file cannot be read.
ManifestFile DescribeFile(const std::filesystem::path& dir, const std::string& name, const std::string& part);
// "" when dir/file.name has the size and checksum the entry gives, else what is wrong with it.
std::string CheckFile(const std::filesystem::path& dir, const ManifestFile& file);

}  // namespace tslctl

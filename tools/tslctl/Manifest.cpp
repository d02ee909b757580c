/*
 * Reads, writes and checks the manifest of a backup folder. ReadManifest limits the size and
 * nesting of the text before parsing it, then FilesFrom and ItemsFrom turn the JSON into entries
 * and refuse malformed ones; WriteManifest goes the other way through ToJson and ItemNames.
 * DescribeFile records a file's size and digest, and CheckFile later compares the file with that
 * record. Problems are thrown as CFailure, except in CheckFile, which returns them as text so that
 * the caller can decide.
 */
#include "tslctl/Manifest.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <utility>

#include "tslctl/BackupFolder.h"
#include "tslctl/Failure.h"
#include "tslctl/Items.h"
#include "tslctl/Sha256.h"
#include "tslformat/BackupFormat.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace tslctl {

namespace {

// A manifest is a few levels deep and about a hundred bytes a file; one far deeper or larger is
// outside input to refuse, not to follow down until the stack or the memory runs out.
constexpr int kManifestMaxDepth = 256;
// 256 shifted left by 20 bits is 268,435,456 bytes, or 256 MiB.
constexpr std::size_t kManifestMaxBytes = std::size_t{256} << 20;

// Counts brackets only and does not validate: mismatched or stray ones are left for Json::parse to
// refuse. It must run before the parse to be of use.
void CheckNesting(std::string_view text, const fs::path& path) {
  int depth = 0;
  std::size_t line = 1;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      // Skips the escaped character, so that \" does not end the string and the brackets after it
      // are not counted as nesting.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      // depth rises only for an opening bracket outside a string, since the && tests the character
      // first. Level 256 still passes; the 257th throws.
      inString = true;
    } else if ((c == '[' || c == '{') && ++depth > kManifestMaxDepth) {
      throw CFailure(path.string() + ", line " + std::to_string(line) + ": nested deeper than " +
                     std::to_string(kManifestMaxDepth) + " levels; this is no backup manifest");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

// The ids must be catalogue items: ItemName writes any other as its number, which ItemsFrom
// refuses when the manifest is read again.
Json ItemNames(const std::vector<LONG>& items) {
  Json names = Json::array();
  for (const LONG item : items) names.push_back(ItemName(item));
  return names;
}

std::vector<LONG> ItemsFrom(const Json& entry, const char* key, const fs::path& path) {
  std::vector<LONG> items;
  // A missing key means an empty list, not an error. The test must come first, because operator[]
  // on a const Json requires the key to exist.
  if (!entry.contains(key)) return items;
  if (!entry[key].is_array()) throw CFailure(path.string() + ": \"" + key + "\" must be a list of items");
  for (const Json& name : entry[key]) {
    const std::optional<LONG> item = name.is_string() ? ParseItem(name.get<std::string>()) : std::nullopt;
    if (!item || FindItem(*item) == nullptr) {
      throw CFailure(path.string() + ": \"" + key + "\" names " + name.dump() + ", which is no engine item");
    }
    items.push_back(*item);
  }
  return items;
}

Json ToJson(const std::vector<ManifestFile>& files) {
  Json list = Json::array();
  for (const ManifestFile& f : files) {
    Json entry = {{"name", f.name}, {"size", f.size}, {"sha256", f.sha256}, {"part", f.part}};
    // The three lists are left out together when the items are unknown. Writing them empty would
    // make FilesFrom set knowsItems, and the entry would then claim to hold no items.
    if (f.knowsItems) {
      entry["items"] = ItemNames(f.whole);
      entry["partialItems"] = ItemNames(f.partialItems);
      entry["failedItems"] = ItemNames(f.failed);
    }
    list.push_back(std::move(entry));
  }
  return list;
}

// A SHA-256 digest is 32 bytes, so 64 hex digits. Capitals are refused; CheckFile compares digests
// as plain text, where case matters.
bool IsHexDigest(const std::string& text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<ManifestFile> FilesFrom(const Json& list, const fs::path& path) {
  std::vector<ManifestFile> files;
  if (!list.is_array()) throw CFailure(path.string() + ": \"files\" and \"partial\" must be lists");
  for (const Json& entry : list) {
    ManifestFile f;
    // Each contains() guards the type test after it. A negative or fractional size fails
    // is_number_unsigned and is refused as well.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("size") ||
        !entry["size"].is_number_unsigned() || !entry.contains("sha256") || !entry["sha256"].is_string()) {
      throw CFailure(path.string() + ": a file entry lacks its name, size or sha256");
    }
    f.name = entry["name"].get<std::string>();
    f.size = entry["size"].get<std::uintmax_t>();
    f.sha256 = entry["sha256"].get<std::string>();
    // An entry without "part" belongs to itself, as a backup file does; a sound file needs the key
    // to be tied to its backup file.
    f.part = entry.value("part", f.name);
    f.knowsItems = entry.contains("items");
    f.whole = ItemsFrom(entry, "items", path);
    f.partialItems = ItemsFrom(entry, "partialItems", path);
    f.failed = ItemsFrom(entry, "failedItems", path);
    // The names are joined to the backup's folder: nothing may lead out of it.
    if (f.name.empty() || f.name == "." || f.name == ".." || f.name.find('/') != std::string::npos ||
        !IsHexDigest(f.sha256)) {
      throw CFailure(path.string() + ": invalid file entry \"" + f.name + "\"");
    }
    files.push_back(std::move(f));
  }
  return files;
}

}  // namespace

// The text takes 19 characters and a terminating null, which fits the 32 bytes. It carries no time
// zone.
std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Matches on part, not name, so a backup file's sound files go together with it.
void Manifest::DropPart(std::vector<ManifestFile>& list, const std::string& part) {
  std::erase_if(list, [&](const ManifestFile& f) { return f.part == part; });
}

// Complete files are searched first, so they win if a name is in both lists. The pointer leads
// into a vector: adding or dropping entries can invalidate it.
const ManifestFile* Manifest::Find(const std::string& name) const {
  for (const auto* list : {&files, &partial}) {
    const auto it = std::find_if(list->begin(), list->end(), [&](const ManifestFile& f) { return f.name == name; });
    if (it != list->end()) return &*it;
  }
  return nullptr;
}

// std::as_const selects the const overload; without it this function would call itself without
// end. Casting const away is allowed because this object is not const.
ManifestFile* Manifest::Find(const std::string& name) {
  return const_cast<ManifestFile*>(std::as_const(*this).Find(name));
}

bool Manifest::IsPartial(const std::string& name) const {
  return std::any_of(partial.begin(), partial.end(), [&](const ManifestFile& f) { return f.name == name; });
}

std::optional<Manifest> ReadManifest(const fs::path& dir) {
  const fs::path path = dir / kManifestName;
  CFolderFile file(dir, kManifestName);
  // Only an absent manifest gives an empty result; one that exists but cannot be opened or read,
  // or is over the size limit, throws below.
  if (file.Missing()) return std::nullopt;
  std::string bytes;
  if (!file || !file.ReadAll(bytes, kManifestMaxBytes)) throw CFailure(path.string() + ": " + file.Problem());
  CheckNesting(bytes, path);
  Json json;
  try {
    json = Json::parse(bytes);
  } catch (const Json::exception& e) {
    throw CFailure(path.string() + " is damaged: " + e.what());
  }
  // This has to precede the value() calls below, which throw a JSON type error on anything but an
  // object.
  if (!json.is_object()) throw CFailure(path.string() + " is no backup manifest");
  Manifest manifest;
  // A missing field, or one that is not a string, becomes an empty text and does not stop the
  // read, unlike a bad file entry.
  const auto text = [&](const char* key) {
    return json.contains(key) && json[key].is_string() ? json[key].get<std::string>() : std::string();
  };
  manifest.tool = text("tool");
  manifest.date = text("date");
  manifest.productCode = text("productCode");
  manifest.phoneId = text("phoneId");
  manifest.command = text("command");
  manifest.files = FilesFrom(json.value("files", Json::array()), path);
  manifest.partial = FilesFrom(json.value("partial", Json::array()), path);
  return manifest;
}

void WriteManifest(const fs::path& dir, const Manifest& manifest, fs::perms mode) {
  const Json json = {{"tool", manifest.tool},
                     {"date", manifest.date},
                     {"productCode", manifest.productCode},
                     {"phoneId", manifest.phoneId},
                     {"command", manifest.command},
                     {"files", ToJson(manifest.files)},
                     {"partial", ToJson(manifest.partial)}};
  // Callers are promised CFailure, so the format library's own error is translated here with its
  // message kept.
  try {
    tslformat::WriteFileAtomically(dir / kManifestName, json.dump(2) + "\n", mode);
  } catch (const tslformat::CFormatError& error) {
    throw CFailure(error.what());
  }
}

// Leaves knowsItems false and the item lists empty; a caller that knows what the read found has to
// fill them in.
ManifestFile DescribeFile(const fs::path& dir, const std::string& name, const std::string& part) {
  FileDigest digest;
  std::string problem;
  if (!DigestFile(dir, name, digest, problem)) throw CFailure("cannot read " + (dir / name).string() + ": " + problem);
  ManifestFile entry;
  entry.name = name;
  entry.size = digest.size;
  entry.sha256 = digest.sha256;
  entry.part = part;
  return entry;
}

std::string CheckFile(const fs::path& dir, const ManifestFile& file) {
  FileDigest digest;
  if (std::string problem; !DigestFile(dir, file.name, digest, problem)) return problem;
  // The size is compared first because it says more than a differing checksum: a file of 1000
  // bytes cut to 600 is reported with both numbers.
  if (digest.size != file.size) {
    return "it holds " + std::to_string(digest.size) + " bytes, the backup wrote " + std::to_string(file.size);
  }
  if (digest.sha256 != file.sha256) return "its content is not what the backup wrote (checksum differs)";
  return "";
}

}  // namespace tslctl

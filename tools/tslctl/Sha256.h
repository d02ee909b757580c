// SHA-256, for the checksums a backup's manifest keeps of its files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tslctl {

class CSha256 {
 public:
  // Best takes the processor's SHA instructions where it has them; Portable never does, so that
  // both ways can be checked against each other on one machine.
  enum class Way { Best, Portable };
  explicit CSha256(Way way = Way::Best);
  void Update(const void* data, std::size_t size);
  // The digest as 64 lowercase hex digits; the object is spent afterwards.
  std::string HexDigest();

 private:
  void Blocks(const unsigned char* data, std::size_t count);
  void PortableBlock(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes seen
  bool accelerated_ = false;
};

std::string Sha256Hex(std::string_view bytes, CSha256::Way way = CSha256::Way::Best);

struct FileDigest {
  std::uintmax_t size = 0;
  std::string sha256;
};
// Reads the whole of dir/name when it is a regular file inside dir (OpenInFolder): a link, a
// FIFO or a device is refused before anything is read. False with `problem` set ("it is a
// FIFO, not a regular file ...", "it is missing") when it cannot be opened or read.
bool DigestFile(const std::filesystem::path& dir, const std::string& name, FileDigest& digest, std::string& problem);
// The same for path's folder and file name.
bool DigestFile(const std::filesystem::path& path, FileDigest& digest);

}  // namespace tslctl

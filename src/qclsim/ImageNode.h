// Reading one part of a phone image with its checks. Every problem is a CImageError naming
// the field by its path ("identity.imei", "faults[2].hresult"), so that a refused image tells
// exactly what to fix.
#pragma once

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/types.h"

namespace tsl::qclsim {

using Json = nlohmann::ordered_json;

class CImageError : public std::runtime_error {
 public:
  // field is empty for a problem of the file as a whole.
  CImageError(std::string field, const std::string& problem);
  const std::string& Field() const noexcept { return field_; }
  const std::string& Problem() const noexcept { return problem_; }

 private:
  std::string field_;
  std::string problem_;
};

class CImageNode {
 public:
  CImageNode(const Json& value, std::string path) : value_(value), path_(std::move(path)) {}

  const Json& Value() const noexcept { return value_; }
  const std::string& Path() const noexcept { return path_; }
  bool Has(std::string_view key) const { return value_.contains(key); }

  // The node must be an object whose members are all among `keys`.
  void ExpectObject(std::initializer_list<std::string_view> keys) const;

  CImageNode Child(std::string_view key) const;  // required member
  CImageNode Item(std::size_t index) const;      // element of an array node

  std::string String(std::string_view key) const;
  long Integer(std::string_view key, long min, long max) const;
  std::optional<long> OptionalInteger(std::string_view key, long min, long max) const;
  std::optional<bool> OptionalBool(std::string_view key) const;
  // A string of hexadecimal digits, two for each byte.
  std::vector<BYTE> HexBytes(std::string_view key) const;

  [[noreturn]] void Fail(std::string_view key, const std::string& problem) const;
  [[noreturn]] void FailHere(const std::string& problem) const;

 private:
  std::string PathOf(std::string_view key) const;
  const Json& Member(std::string_view key) const;

  const Json& value_;
  std::string path_;
};

// Bytes as the image writes them: two lower-case hexadecimal digits each.
std::string HexText(const std::vector<BYTE>& bytes);

}  // namespace tsl::qclsim

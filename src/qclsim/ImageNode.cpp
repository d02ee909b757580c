#include "qclsim/ImageNode.h"

#include <algorithm>

#include "platform/text.h"

namespace tsl::qclsim {

CImageError::CImageError(std::string field, const std::string& problem)
    : std::runtime_error(field.empty() ? problem : "\"" + field + "\": " + problem),
      field_(std::move(field)),
      problem_(problem) {}

std::string CImageNode::PathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void CImageNode::Fail(std::string_view key, const std::string& problem) const { throw CImageError(PathOf(key), problem); }

void CImageNode::FailHere(const std::string& problem) const { throw CImageError(path_, problem); }

void CImageNode::ExpectObject(std::initializer_list<std::string_view> keys) const {
  if (!value_.is_object()) FailHere("expected an object");
  for (const auto& [key, member] : value_.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) Fail(key, "unknown field");
  }
}

CImageNode CImageNode::Child(std::string_view key) const {
  if (!value_.contains(key)) Fail(key, "missing");
  return CImageNode(value_.at(std::string(key)), PathOf(key));
}

CImageNode CImageNode::Item(std::size_t index) const {
  return CImageNode(value_.at(index), path_ + "[" + std::to_string(index) + "]");
}

std::string CImageNode::String(std::string_view key) const {
  const CImageNode child = Child(key);
  if (!child.value_.is_string()) child.FailHere("expected a string");
  return child.value_.get<std::string>();
}

long CImageNode::Integer(std::string_view key, long min, long max) const {
  const CImageNode child = Child(key);
  if (!child.value_.is_number_integer()) child.FailHere("expected an integer");
  const auto v = child.value_.get<long long>();
  if (v < min || v > max) {
    child.FailHere("expected a value from " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
                   std::to_string(v));
  }
  return static_cast<long>(v);
}

std::optional<long> CImageNode::OptionalInteger(std::string_view key, long min, long max) const {
  if (!Has(key)) return std::nullopt;
  return Integer(key, min, max);
}

std::optional<bool> CImageNode::OptionalBool(std::string_view key) const {
  if (!Has(key)) return std::nullopt;
  const CImageNode child = Child(key);
  if (!child.value_.is_boolean()) child.FailHere("expected true or false");
  return child.value_.get<bool>();
}

std::vector<BYTE> CImageNode::HexBytes(std::string_view key) const {
  const CImageNode child = Child(key);
  const std::string text = String(key);
  auto digit = [&](char c) -> BYTE {
    const int value = tsl::text::HexDigitValue(c);
    if (value < 0) child.FailHere("expected hexadecimal digits");
    return static_cast<BYTE>(value);
  };
  if (text.size() % 2 != 0) child.FailHere("expected an even number of hexadecimal digits");
  std::vector<BYTE> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    bytes.push_back(static_cast<BYTE>(digit(text[i]) << 4 | digit(text[i + 1])));
  }
  return bytes;
}

std::string HexText(const std::vector<BYTE>& bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const BYTE b : bytes) {
    text += tsl::text::kLowerHexDigits[b >> 4];
    text += tsl::text::kLowerHexDigits[b & 0xF];
  }
  return text;
}

}  // namespace tsl::qclsim

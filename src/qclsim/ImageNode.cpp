/*
 * Reads typed members out of a JSON object and turns a missing, mistyped or out-of-range one into
 * a CImageError that carries its path. A node only refers to its JSON value, so the tree must
 * outlive it. Child and Item extend the path as they descend, and the typed readers fetch their
 * value through Member. The optional readers ask Has first: an absent member gives nullopt, but a
 * present one must still pass the checks.
 */
#include "qclsim/ImageNode.h"

#include <algorithm>

#include "platform/text.h"

namespace tsl::qclsim {

// The base is initialised first, so `field` is still whole when the message is built and is moved
// only afterwards. Field "identity.imei" with problem "missing" reads "identity.imei": missing,
// with the quotes kept.
CImageError::CImageError(std::string field, const std::string& problem)
    : std::runtime_error(field.empty() ? problem : "\"" + field + "\": " + problem),
      field_(std::move(field)),
      problem_(problem) {}

std::string CImageNode::PathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void CImageNode::Fail(std::string_view key, const std::string& problem) const { throw CImageError(PathOf(key), problem); }

void CImageNode::FailHere(const std::string& problem) const { throw CImageError(path_, problem); }

// Only unknown members are refused here; a missing one shows up when it is read.
void CImageNode::ExpectObject(std::initializer_list<std::string_view> keys) const {
  if (!value_.is_object()) FailHere("expected an object");
  for (const auto& [key, member] : value_.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) Fail(key, "unknown field");
  }
}

CImageNode CImageNode::Child(std::string_view key) const {
  // On a value that is not an object, contains is false, so that case is reported as missing too.
  if (!value_.contains(key)) Fail(key, "missing");
  return CImageNode(value_.at(std::string(key)), PathOf(key));
}

CImageNode CImageNode::Item(std::size_t index) const {
  // The index must lie within the array, since at() throws the library's own exception and not a
  // CImageError. Index 2 under "faults" gives the path "faults[2]".
  return CImageNode(value_.at(index), path_ + "[" + std::to_string(index) + "]");
}

// A member's value; its node (and path) is made only for a failure.
const Json& CImageNode::Member(std::string_view key) const {
  const auto it = value_.find(key);
  if (it == value_.end()) Fail(key, "missing");
  return *it;
}

std::string CImageNode::String(std::string_view key) const {
  const Json& child = Member(key);
  if (!child.is_string()) Fail(key, "expected a string");
  return child.get<std::string>();
}

long CImageNode::Integer(std::string_view key, long min, long max) const {
  const Json& child = Member(key);
  // A number written as 5.0 is a float to the library and is refused.
  if (!child.is_number_integer()) Fail(key, "expected an integer");
  const auto v = child.get<long long>();
  // The range is checked in long long, before the cast to long, which is only 32 bits wide on some
  // platforms.
  if (v < min || v > max) {
    Fail(key, "expected a value from " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
                  std::to_string(v));
  }
  return static_cast<long>(v);
}

std::optional<long> CImageNode::OptionalInteger(std::string_view key, long min, long max) const {
  // A member that is present but null counts as there, so it fails in Integer instead of giving
  // nullopt.
  if (!Has(key)) return std::nullopt;
  return Integer(key, min, max);
}

std::optional<bool> CImageNode::OptionalBool(std::string_view key) const {
  if (!Has(key)) return std::nullopt;
  const Json& child = Member(key);
  if (!child.is_boolean()) Fail(key, "expected true or false");
  return child.get<bool>();
}

std::vector<BYTE> CImageNode::HexBytes(std::string_view key) const {
  // This node serves only to name the field in the errors below; String does the type check.
  const CImageNode child = Child(key);
  const std::string text = String(key);
  auto digit = [&](char c) -> BYTE {
    const int value = tsl::text::HexDigitValue(c);
    if (value < 0) child.FailHere("expected hexadecimal digits");
    return static_cast<BYTE>(value);
  };
  // An even length guarantees that text[i + 1] exists in the loop. An empty string passes and
  // gives no bytes.
  if (text.size() % 2 != 0) child.FailHere("expected an even number of hexadecimal digits");
  std::vector<BYTE> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // The first digit is the high half: "4f" gives 4 << 4 | 15, which is 79.
    bytes.push_back(static_cast<BYTE>(digit(text[i]) << 4 | digit(text[i + 1])));
  }
  return bytes;
}

// The inverse of HexBytes: 79 is split into 4 and 15 and written as "4f", high half first.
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

// Writes a phone image as compact JSON text straight into a string, so that a large section
// (the phonebook) saves without first building a copy of itself as a JSON tree.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

class CImageWriter {
 public:
  using Sink = std::function<void(std::string_view)>;

  // With a sink the text goes to it whenever a good piece has gathered, and at Flush.
  explicit CImageWriter(std::string& out, Sink sink = {}) : out_(out), sink_(std::move(sink)) {}
  void Flush();

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The member name of the next value; inside an object only.
  void Key(std::string_view name);
  void Value(long long number);
  void Value(std::string_view text);  // UTF-8
  void Value(std::u16string_view text);
  // A part that is small enough to build as a tree.
  void Tree(const Json& value);

 private:
  void Separate();  // the comma before a value, unless it is the first or follows its key
  void Text(std::string_view text);
  void Escape(char c);  // a character that cannot stand as it is

  static constexpr std::size_t kPiece = 1 << 20;

  std::string& out_;
  Sink sink_;
  std::vector<bool> first_;  // per open object or array: nothing written in it yet
  bool afterKey_ = false;
};

}  // namespace tsl::qclsim

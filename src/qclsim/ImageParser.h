// Parses a phone image from its text. A section with a long list (the phonebook's contacts)
// asks for the list's elements one by one as they are read: each is handed over as a node of
// its own and then dropped, and the tree keeps an empty list in its place, so the image is
// never held twice as a tree.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

class CImageParser {
 public:
  using ElementHandler = std::function<void(const CImageNode& element)>;

  // The elements of the array at `path` ("phonebook.phone.contacts") go to `handler`, in order.
  void Capture(std::string path, ElementHandler handler) { captures_.emplace_back(std::move(path), std::move(handler)); }

  // Throws Json::exception for text that is no JSON, and whatever a handler throws.
  Json Parse(std::string_view text) const;

 private:
  std::vector<std::pair<std::string, ElementHandler>> captures_;
};

}  // namespace tsl::qclsim

// Parses a phone image from its text. A section with a long list (the phonebook's contacts)
// asks for the list's elements one by one as they are read: each is handed over as a node of
// its own and then dropped, and the tree keeps an empty list in its place, so the image is
// never held twice as a tree.
//
// The parse first goes the quick way: the lists' elements are decoded straight from the text
// (or, for a list without a decoder, parsed one by one), and the rest of the image is parsed
// part by part. On anything that way does not take, the decoded lists restart and the whole
// text is parsed again the full way, which skips the elements already handed over, so that a
// bad image is refused exactly as before.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "qclsim/ImageNode.h"
#include "qclsim/ImageScanner.h"

namespace tsl::qclsim {

// How deep arrays and objects may nest in a text the simulator reads (the image has six levels):
// a deeper text is refused before it can take the stack of whatever walks the tree.
inline constexpr std::size_t kMaxJsonDepth = 256;

class CImageParser {
 public:
  using ElementHandler = std::function<void(const CImageNode& element)>;
  // Reads one element from the scanner and takes it; false (whatever it consumed) when the
  // element is not one it takes exactly as the handler would.
  using ElementDecoder = std::function<bool(CImageScanner& in)>;

  // The elements of the array at `path` ("phonebook.phone.contacts") go to `handler`, in order.
  void Capture(std::string path, ElementHandler handler);
  // The same, with a decoder for the quick parse and `restart`, which drops what the decoder took.
  void Capture(std::string path, ElementHandler handler, ElementDecoder decoder, std::function<void()> restart);

  // Throws Json::exception for text that is no JSON, CImageError naming the line and column
  // for nesting deeper than kMaxJsonDepth, and whatever a handler throws.
  Json Parse(std::string_view text) const;

  struct CapturedList {
    std::string path;
    ElementHandler handler;
    ElementDecoder decoder;  // empty when the list is read the full way only
    std::function<void()> restart;
  };

 private:
  std::vector<CapturedList> captures_;
};

}  // namespace tsl::qclsim

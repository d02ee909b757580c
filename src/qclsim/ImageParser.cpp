#include "qclsim/ImageParser.h"


namespace tsl::qclsim {

namespace {

// The text's first bracket that opens a level past kMaxJsonDepth, by its line and column.
// The full parse calls this only once it has met that bracket, so the text up to it is JSON and
// its strings are the only brackets to step over.
[[noreturn]] void FailTooDeep(std::string_view text) {
  std::size_t depth = 0, line = 1, lineStart = 0, at = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n') {
      ++line;
      lineStart = at + 1;
    } else if (c == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\') ++at;
      }
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  throw CImageError("", "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
                            ": arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

// Builds the tree as the library's own parser does (a repeated key keeps its first place and
// takes the last value), but hands each element of a captured array to its handler instead.
class CSaxBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;
  using Captures = std::vector<CImageParser::CapturedList>;

  // `skip` holds, per captured list, how many of its first elements went to its handler already.
  CSaxBuilder(std::string_view text, const Captures& captures, std::vector<std::size_t> skip)
      : text_(text), captures_(captures), skip_(std::move(skip)) {}

  Json TakeRoot() { return std::move(root_); }

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(number_integer_t value) { return Add(value); }
  bool number_unsigned(number_unsigned_t value) { return Add(value); }
  bool number_float(number_float_t value, const string_t&) { return Add(value); }
  bool string(string_t& value) { return Add(std::move(value)); }
  bool binary(binary_t& value) { return Add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(string_t& key) {
    key_ = std::move(key);
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Frame {
    Json* value;
    std::string path;  // empty inside a captured element, where nothing is captured
    bool captured;     // the array whose elements go to the handler
  };

  bool InCapturedArray() const { return !stack_.empty() && stack_.back().captured; }

  // The path of the next value; outside captured arrays only.
  std::string NextPath() const {
    if (stack_.empty()) return {};
    const Frame& top = stack_.back();
    if (top.value->is_array()) return top.path + "[" + std::to_string(top.value->size()) + "]";
    return top.path.empty() ? key_ : top.path + "." + key_;
  }

  // Where the next value goes.
  Json* Slot() {
    if (stack_.empty()) return &root_;
    const Frame& top = stack_.back();
    if (top.captured) {
      element_ = Json();
      return &element_;
    }
    if (top.value->is_array()) {
      top.value->push_back(Json());
      return &top.value->back();
    }
    return &(*top.value)[key_];
  }

  template <class Value>
  bool Add(Value&& value) {
    const bool element = InCapturedArray();
    *Slot() = Json(std::forward<Value>(value));
    if (element) Deliver();
    return true;
  }

  bool Open(Json empty) {
    if (stack_.size() == kMaxJsonDepth) FailTooDeep(text_);
    const bool capturing = capture_ != kNone;
    std::string path = capturing ? std::string() : NextPath();
    Json* slot = Slot();
    *slot = std::move(empty);
    Frame frame{slot, std::move(path), false};
    if (!capturing && slot->is_array()) {
      for (std::size_t c = 0; c < captures_.size(); ++c) {
        if (captures_[c].path != frame.path) continue;
        frame.captured = true;
        handler_ = &captures_[c].handler;
        skipped_ = &skip_[c];
        capture_ = stack_.size();
        index_ = 0;
        break;
      }
    }
    stack_.push_back(std::move(frame));
    return true;
  }

  bool Close() {
    const bool captured = stack_.back().captured;
    stack_.pop_back();
    if (captured) {
      capture_ = kNone;
    } else if (InCapturedArray()) {
      Deliver();
    }
    return true;
  }

  void Deliver() {
    if (*skipped_ > 0) {
      --*skipped_;
    } else {
      (*handler_)(CImageNode(element_, stack_[capture_].path + "[" + std::to_string(index_) + "]"));
    }
    element_ = Json();
    ++index_;
  }

  std::string_view text_;
  const Captures& captures_;
  Json root_;
  std::vector<Frame> stack_;
  std::string key_;
  std::size_t capture_ = kNone;  // index in stack_ of the captured array
  const CImageParser::ElementHandler* handler_ = nullptr;
  std::vector<std::size_t> skip_;
  std::size_t* skipped_ = nullptr;  // skip_'s count for the list being read
  Json element_;           // the captured element being read
  std::size_t index_ = 0;  // of element_ in its array
};

// The quick way: the objects on the way to a captured list are read here, the lists'
// elements go to their decoders, and every other value is parsed on its own. Anything this
// way does not take (a repeated key, an escape in a key, a value that is no JSON, text after
// the image) makes Build return false; the full parse then decides.
class CQuickBuilder {
 public:
  using Captures = std::vector<CImageParser::CapturedList>;

  CQuickBuilder(std::string_view text, const Captures& captures)
      : in_(text), captures_(captures), delivered_(captures.size(), 0) {}

  // How many elements of each list went to its handler (for a list without a decoder).
  const std::vector<std::size_t>& Delivered() const { return delivered_; }

  bool Build(Json& root) { return in_.Peek() == '{' && Object("", root, 1) && in_.AtEnd(); }

 private:
  const CImageParser::CapturedList* CaptureAt(const std::string& path) const {
    for (const CImageParser::CapturedList& list : captures_) {
      if (list.path == path) return &list;
    }
    return nullptr;
  }

  // Whether a captured list may lie below the value at `path` (the root's members are named
  // by their keys alone, so anything may lie below it).
  bool Leads(const std::string& path) const {
    if (path.empty()) return true;
    for (const CImageParser::CapturedList& list : captures_) {
      const std::string& c = list.path;
      if (c.size() > path.size() && c.starts_with(path) && (c[path.size()] == '.' || c[path.size()] == '[')) return true;
    }
    return false;
  }

  // `depth`: the level an array or object at this place opens (the image itself is level 1).
  // Anything that would nest too deep is left to the full parse, which refuses it.
  bool Value(const std::string& path, Json& slot, std::size_t depth) {
    if (depth > kMaxJsonDepth) return false;
    const char c = in_.Peek();
    if (c == '[') {
      if (const CImageParser::CapturedList* list = CaptureAt(path)) {
        slot = Json::array();
        return Captured(*list, depth);
      }
    }
    if (c == '{' && Leads(path)) return Object(path, slot, depth);
    if (c == '[' && Leads(path)) return Array(path, slot, depth);
    std::string_view text;
    if (!in_.SkipValue(text, kMaxJsonDepth - depth + 1)) return false;
    slot = Json::parse(text, nullptr, false);
    return !slot.is_discarded();
  }

  bool Object(const std::string& path, Json& slot, std::size_t depth) {
    in_.Take('{');
    slot = Json::object();
    if (in_.Take('}')) return true;
    do {
      std::string_view key;
      if (!in_.Key(key) || slot.contains(key)) return false;
      const std::string child = path.empty() ? std::string(key) : path + "." + std::string(key);
      if (!Value(child, slot[std::string(key)], depth + 1)) return false;
    } while (in_.Take(','));
    return in_.Take('}');
  }

  bool Array(const std::string& path, Json& slot, std::size_t depth) {
    in_.Take('[');
    slot = Json::array();
    if (in_.Take(']')) return true;
    do {
      const std::string child = path + "[" + std::to_string(slot.size()) + "]";
      slot.push_back(Json());
      if (!Value(child, slot.back(), depth + 1)) return false;
    } while (in_.Take(','));
    return in_.Take(']');
  }

  // A list without a decoder has its elements parsed one by one and handed to the handler at
  // once, as the full parse would hand them; should the full parse have to follow, it skips them.
  bool Captured(const CImageParser::CapturedList& list, std::size_t depth) {
    in_.Take('[');
    if (in_.Take(']')) return true;
    std::size_t& delivered = delivered_[static_cast<std::size_t>(&list - captures_.data())];
    std::size_t index = 0;
    do {
      if (list.decoder) {
        if (!list.decoder(in_)) return false;
        continue;
      }
      std::string_view text;
      if (!in_.SkipValue(text, kMaxJsonDepth - depth)) return false;
      const Json element = Json::parse(text, nullptr, false);
      if (element.is_discarded()) return false;
      list.handler(CImageNode(element, list.path + "[" + std::to_string(index++) + "]"));
      ++delivered;
    } while (in_.Take(','));
    return in_.Take(']');
  }

  CImageScanner in_;
  const Captures& captures_;
  std::vector<std::size_t> delivered_;
};

}  // namespace

void CImageParser::Capture(std::string path, ElementHandler handler) {
  captures_.push_back({std::move(path), std::move(handler), {}, {}});
}

void CImageParser::Capture(std::string path, ElementHandler handler, ElementDecoder decoder,
                           std::function<void()> restart) {
  captures_.push_back({std::move(path), std::move(handler), std::move(decoder), std::move(restart)});
}

Json CImageParser::Parse(std::string_view text) const {
  CQuickBuilder quick(text, captures_);
  Json root;
  if (quick.Build(root)) return root;
  for (const CapturedList& list : captures_) {
    if (list.restart) list.restart();
  }
  CSaxBuilder builder(text, captures_, quick.Delivered());
  Json::sax_parse(text, &builder);
  return builder.TakeRoot();
}

}  // namespace tsl::qclsim

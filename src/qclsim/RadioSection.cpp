/*
 * Turns the radio part of the image into lists of channels and sets and back, and does the
 * searching and clearing that the radio service also needs on its own copy. Loading stops at a
 * repeated or out-of-range channel index, which lets FreeIndex use the indexes as subscripts. A
 * set has no number in the image: its place in the list is its number, so the order must be kept.
 */
#include "qclsim/RadioSection.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/bstr.h"

namespace tsl::qclsim {

namespace {

constexpr SHORT kIndexCount = 255;  // channel indexes 0 .. 254; 255 is the empty position

const CImageNode List(const CImageNode& node, std::string_view key) {
  const CImageNode list = node.Child(key);
  if (!list.Value().is_array()) list.FailHere("expected an array");
  return list;
}

float Frequency(const CImageNode& channel) {
  if (!channel.Has("frequency")) return 0;
  const Json& value = channel.Value().at("frequency");
  if (!value.is_number()) channel.Fail("frequency", "expected a number");
  const double mhz = value.get<double>();
  // NaN would pass the size comparison, because comparing it gives false, so isfinite is needed as
  // well. The size limit keeps the cast below defined, as a double beyond the float range has no
  // valid conversion.
  if (!std::isfinite(mhz) || std::fabs(mhz) > std::numeric_limits<float>::max())
    channel.Fail("frequency", "out of range");
  return static_cast<float>(mhz);
}

// The float as the shortest decimal that reads back as the same float, so that 98.96 stays
// 98.96 in the image and is not written out with the float's binary tail.
double AsWritten(float frequency) {
  // Widening the float 98.96 directly would give about 98.9599991; going through the text "98.96"
  // gives the double nearest to 98.96. One character is held back from to_chars for the terminator
  // that strtod needs.
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size() - 1, frequency).ptr;
  *end = '\0';
  return std::strtod(text.data(), nullptr);
}

bool Flag(const CImageNode& node, const char* key) { return node.OptionalBool(key).value_or(false); }

}  // namespace

RadioChannelData* RadioData::FindChannel(SHORT index) {
  for (RadioChannelData& channel : channels)
    if (channel.index == index) return &channel;
  return nullptr;
}

// Marks the indexes in use and returns the first unmarked one: with 0, 1 and 3 taken the answer is
// 2. Every channel index must lie in 0 .. 254, or the marking would write outside the array.
SHORT RadioData::FreeIndex() const {
  std::array<bool, kIndexCount> taken{};
  for (const RadioChannelData& channel : channels) taken[static_cast<std::size_t>(channel.index)] = true;
  for (SHORT index = 0; index < kIndexCount; ++index)
    if (!taken[static_cast<std::size_t>(index)]) return index;
  return -1;
}

void RadioData::Clear() {
  channels.clear();
  // Overwrites the positions and keeps their number, so a set holding 3 and 7 becomes 255 and 255,
  // not an empty list.
  for (RadioSetData& set : sets) set.positions.assign(set.positions.size(), 255);
}

void CRadioSection::Load(const CImageNode& node) {
  node.ExpectObject({"channels", "sets"});
  // Both lists are optional, and an empty object already counts as present; it is saved with two
  // empty lists.
  present_ = true;
  if (node.Has("channels")) {
    const CImageNode list = List(node, "channels");
    for (std::size_t i = 0; i < list.Value().size(); ++i) {
      const CImageNode item = list.Item(i);
      item.ExpectObject({"index", "name", "frequency", "stereo", "rds"});
      RadioChannelData channel;
      channel.index = static_cast<SHORT>(item.Integer("index", 0, kIndexCount - 1));
      // Checked before the channel is appended, so it is compared only with those read earlier.
      if (data.FindChannel(channel.index)) item.Fail("index", "a second channel with this index");
      if (item.Has("name")) channel.name = Utf8ToUtf16(item.String("name"));
      channel.frequency = Frequency(item);
      channel.stereo = Flag(item, "stereo");
      channel.rds = Flag(item, "rds");
      data.channels.push_back(std::move(channel));
    }
  }
  if (node.Has("sets")) {
    const CImageNode list = List(node, "sets");
    for (std::size_t i = 0; i < list.Value().size(); ++i) {
      const CImageNode item = list.Item(i);
      item.ExpectObject({"name", "positions"});
      RadioSetData set;
      if (item.Has("name")) set.name = Utf8ToUtf16(item.String("name"));
      const CImageNode positions = List(item, "positions");
      // 0x7FFF is 32767, the largest count that the set object can return in a SHORT.
      if (positions.Value().size() > 0x7FFF) positions.FailHere("more positions than a set can tell");
      for (std::size_t p = 0; p < positions.Value().size(); ++p) {
        const Json& value = positions.Value()[p];
        // The type is tested first, so that get is asked only of an integer. The range makes the
        // cast to BYTE below exact.
        if (!value.is_number_integer() || value.get<long>() < 0 || value.get<long>() > 255)
          positions.Item(p).FailHere("expected an integer from 0 to 255");
        set.positions.push_back(static_cast<BYTE>(value.get<long>()));
      }
      data.sets.push_back(std::move(set));
    }
  }
}

void CRadioSection::SaveTo(Json& image) const {
  if (!present_) return;
  Json channels = Json::array();
  for (const RadioChannelData& channel : data.channels)
    channels.push_back({{"index", channel.index},
                        {"name", Utf16ToUtf8(channel.name)},
                        {"frequency", AsWritten(channel.frequency)},
                        {"stereo", channel.stereo},
                        {"rds", channel.rds}});
  Json sets = Json::array();
  for (const RadioSetData& set : data.sets) sets.push_back({{"name", Utf16ToUtf8(set.name)}, {"positions", set.positions}});
  image[kName] = {{"channels", std::move(channels)}, {"sets", std::move(sets)}};
}

}  // namespace tsl::qclsim

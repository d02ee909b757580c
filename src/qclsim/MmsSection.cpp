/*
 * Reads the MMS settings from the phone image, replaces them on request and writes them back.
 * Loading changes only the values whose keys are given, and present_ records that the section
 * exists, so an image without it is saved without it until Store is called.
 */
#include "qclsim/MmsSection.h"

namespace tsl::qclsim {

namespace {
constexpr long kMaxLong = 0x7FFFFFFF;
constexpr long kMinLong = -kMaxLong - 1;

SHORT Flag(const CImageNode& node, const char* key, SHORT fallback) {
  const std::optional<bool> flag = node.OptionalBool(key);
  if (!flag) return fallback;
  return *flag ? VARIANT_TRUE : VARIANT_FALSE;
}
}  // namespace

void CMmsSection::Load(const CImageNode& node) {
  node.ExpectObject({"allowMms", "incomingMms", "allowAdverts", "saveSentMessages"});
  present_ = true;
  values.allowMms = node.OptionalInteger("allowMms", kMinLong, kMaxLong).value_or(values.allowMms);
  values.incomingMms = node.OptionalInteger("incomingMms", kMinLong, kMaxLong).value_or(values.incomingMms);
  values.allowAdverts = Flag(node, "allowAdverts", values.allowAdverts);
  values.saveSentMessages = Flag(node, "saveSentMessages", values.saveSentMessages);
}

void CMmsSection::SaveTo(Json& image) const {
  if (!present_) return;
  // The flags are held as -1 or 0, so comparing with VARIANT_FALSE is what makes them JSON true or
  // false, the form Flag reads.
  image[kName] = {{"allowMms", values.allowMms},
                  {"incomingMms", values.incomingMms},
                  {"allowAdverts", values.allowAdverts != VARIANT_FALSE},
                  {"saveSentMessages", values.saveSentMessages != VARIANT_FALSE}};
}

void CMmsSection::Store(const MmsValues& newValues) {
  values = newValues;
  present_ = true;
}

}  // namespace tsl::qclsim

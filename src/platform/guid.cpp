/*
 * Converts GUIDs to and from their braced text form. GuidToString does the formatting and the
 * UTF-16 versions build on it, while both parsing calls share FromString and differ only in the
 * error for malformed text.
 */
#include "platform/guid.h"

#include <cstdio>

namespace tsl::com {

std::string GuidToString(REFGUID g) {
  char text[kGuidTextLength + 1];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  // The explicit length leaves out the terminator that snprintf wrote.
  return std::string(text, kGuidTextLength);
}

std::u16string GuidToU16String(REFGUID guid) {
  const std::string narrow = GuidToString(guid);
  // Widening char by char is enough because the text is pure ASCII.
  return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace tsl::com

namespace {

HRESULT FromString(const char16_t* text, GUID* out, HRESULT malformed) {
  if (out == nullptr) return E_INVALIDARG;
  if (text == nullptr) {
    *out = GUID_NULL;
    return S_OK;
  }
  const std::optional<GUID> g = tsl::com::ParseGuid(std::u16string_view(text));
  // On malformed text *out keeps its old value.
  if (!g) return malformed;
  *out = *g;
  return S_OK;
}

}  // namespace

HRESULT CLSIDFromString(const char16_t* text, CLSID* clsid) { return FromString(text, clsid, CO_E_CLASSSTRING); }

HRESULT IIDFromString(const char16_t* text, IID* iid) { return FromString(text, iid, E_INVALIDARG); }

int StringFromGUID2(REFGUID guid, char16_t* buffer, int capacity) {
  constexpr int kNeeded = static_cast<int>(tsl::com::kGuidTextLength) + 1;
  // A buffer that is too small is left untouched; otherwise the count returned includes the
  // terminator.
  if (buffer == nullptr || capacity < kNeeded) return 0;
  const std::u16string text = tsl::com::GuidToU16String(guid);
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
  return kNeeded;
}

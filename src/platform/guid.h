// GUIDs: the identifiers of classes and interfaces, with their registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hresult.h"
#include "platform/text.h"
#include "platform/types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) noexcept {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
      if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
  }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) noexcept { return a == b; }

namespace tsl::com {

inline constexpr std::size_t kGuidTextLength = 38;  // with the braces, without a terminator

// Parses the braced form; hex digits in either case. Anything else (no braces, a wrong
// length, a misplaced dash, a non-hex digit, trailing text) gives nothing.
template <class Char>
constexpr std::optional<GUID> ParseGuid(std::basic_string_view<Char> text) {
  if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}') return std::nullopt;
  auto hex = [&](std::size_t pos, int digits, unsigned long long& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
      const int v = tsl::text::HexDigitValue(text[pos + static_cast<std::size_t>(i)]);
      if (v < 0) return false;
      out = out * 16 + static_cast<unsigned long long>(v);
    }
    return true;
  };
  if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return std::nullopt;
  GUID g{};
  unsigned long long v = 0;
  if (!hex(1, 8, v)) return std::nullopt;
  g.Data1 = static_cast<DWORD>(v);
  if (!hex(10, 4, v)) return std::nullopt;
  g.Data2 = static_cast<WORD>(v);
  if (!hex(15, 4, v)) return std::nullopt;
  g.Data3 = static_cast<WORD>(v);
  for (std::size_t i = 0; i < 8; ++i) {
    const std::size_t pos = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
    if (!hex(pos, 2, v)) return std::nullopt;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  return g;
}

constexpr std::optional<GUID> ParseGuid(std::string_view text) { return ParseGuid<char>(text); }
constexpr std::optional<GUID> ParseGuid(std::u16string_view text) { return ParseGuid<char16_t>(text); }

// A GUID written in the source, checked while compiling: MakeGuid("{...}").
consteval GUID MakeGuid(std::string_view text) {
  const std::optional<GUID> g = ParseGuid(text);
  if (!g) throw "malformed GUID literal";
  return *g;
}

// The braced form with upper-case hex digits.
std::string GuidToString(REFGUID guid);
std::u16string GuidToU16String(REFGUID guid);

}  // namespace tsl::com

template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept {
    std::size_t h = g.Data1;
    h = h * 1000003u ^ g.Data2;
    h = h * 1000003u ^ g.Data3;
    for (BYTE b : g.Data4) h = h * 1000003u ^ b;
    return h;
  }
};

// The platform's conversions. A null text reads as GUID_NULL. Malformed text gives
// CO_E_CLASSSTRING for a class identifier and E_INVALIDARG for an interface identifier.
HRESULT CLSIDFromString(const char16_t* text, CLSID* clsid);
HRESULT IIDFromString(const char16_t* text, IID* iid);

// Writes the braced form with its terminator; returns the characters written including the
// terminator, or 0 when the buffer holds fewer than 39.
int StringFromGUID2(REFGUID guid, char16_t* buffer, int capacity);

// The arrays the list calls of the simulated services hand out.
#pragma once

#include <algorithm>
#include <memory>

#include "platform/safearray.h"
#include "platform/variant.h"
#include "qclsim/LocationMap.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

// A count the phone tells in 16 bits: the largest it can when there are more.
inline SHORT ClampedCount(LONG count) { return static_cast<SHORT>(std::min<LONG>(count, 0x7FFF)); }

// A one-dimensional array of the given element type from a range of numbers.
template <class Number, class Range>
std::unique_ptr<SAFEARRAY> NumberArray(VARTYPE vt, const Range& numbers) {
  std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(vt, 0, static_cast<ULONG>(numbers.size()));
  if (!array) return nullptr;
  Number* data = nullptr;
  SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&data));
  for (const auto& number : numbers) *data++ = static_cast<Number>(number);
  SafeArrayUnaccessData(array.get());
  return array;
}

// The locations of a list in location order, as a VT_I4 array.
template <class Entry>
std::unique_ptr<SAFEARRAY> LocationArray(const CLocationMap<Entry>& map) {
  std::vector<LONG> locations;
  locations.reserve(map.Entries().size());
  for (const auto& entry : map.Entries()) locations.push_back(entry.first);
  return NumberArray<LONG>(VT_I4, locations);
}

// The end of a call that hands out an array in a VARIANT.
template <class Make>
HRESULT AnswerArray(CCall& call, VARIANT* out, Make make) {
  if (out == nullptr) return E_POINTER;
  VariantClear(out);
  if (call.Failed()) return call.Result();
  std::unique_ptr<SAFEARRAY> array = make();
  if (!array) return E_OUTOFMEMORY;
  *out = VARIANT(std::move(array));
  return S_OK;
}

}  // namespace tsl::qclsim

// The location lists the calendar services hand out: a VARIANT holding a one-dimensional array.
#pragma once

#include <map>

#include "platform/safearray.h"
#include "platform/variant.h"
#include "qclsim/CalendarSections.h"

namespace tsl::qclsim {

// The locations of the entries `take` accepts, in location order, as elements of type T.
template <class T, class Take>
HRESULT LocationList(const std::map<LONG, CalendarRecord>& entries, VARTYPE vt, Take take, VARIANT* out) {
  ULONG count = 0;
  for (const auto& [location, record] : entries) count += take(record) ? 1 : 0;
  std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(vt, 0, count);
  if (!array) return E_OUTOFMEMORY;
  void* raw = nullptr;
  if (const HRESULT hr = SafeArrayAccessData(array.get(), &raw); FAILED(hr)) return hr;
  T* data = static_cast<T*>(raw);
  for (const auto& [location, record] : entries) {
    if (take(record)) *data++ = static_cast<T>(location);
  }
  SafeArrayUnaccessData(array.get());
  *out = VARIANT(std::move(array));
  return S_OK;
}

}  // namespace tsl::qclsim

// The bodies of the setters of the objects that are copies of a phone record (parameter sets
// and the like): a value goes into the copy, and a value the phone cannot hold is refused.
#pragma once

#include <string>

#include "platform/bstr.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

template <class T>
HRESULT StoreField(CCall& call, T& field, T value) {
  if (call.Failed()) return call.Result();
  field = std::move(value);
  return S_OK;
}

inline HRESULT StoreText(CCall& call, std::u16string& field, const BSTR& value) {
  return StoreField(call, field, std::u16string(value.str()));
}

// A byte field that the interface takes as a 32-bit number.
inline HRESULT StoreByte(CCall& call, BYTE& field, LONG value) {
  if (call.Failed()) return call.Result();
  if (value < 0 || value > 255) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  field = static_cast<BYTE>(value);
  return S_OK;
}

}  // namespace tsl::qclsim

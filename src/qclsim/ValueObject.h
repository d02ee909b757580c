// A simulated object that holds values: its getters and setters enter like every call, so that
// faults and delays reach each of them, and need no phone.
#pragma once

#include <string>
#include <string_view>

#include "platform/bstr.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

template <class... Interfaces>
class CValueObject : public CSimObject<Interfaces...> {
 protected:
  template <class T, class V>
  HRESULT GetValue(std::string_view operation, T* out, const V& value) {
    CCall call = this->Enter(operation, Needs::Nothing);
    return Answer(call, out, [&] { return static_cast<T>(value); });
  }
  HRESULT GetText(std::string_view operation, BSTR* out, const std::u16string& value) {
    CCall call = this->Enter(operation, Needs::Nothing);
    return Answer(call, out, [&] { return BSTR(value); });
  }
  template <class V, class T>
  HRESULT PutValue(std::string_view operation, V& field, T value) {
    CCall call = this->Enter(operation, Needs::Nothing);
    if (call.Failed()) return call.Result();
    field = static_cast<V>(value);
    return S_OK;
  }
  // A value the phone would never give is refused, as the phone refuses it.
  template <class V, class T>
  HRESULT PutValueIf(std::string_view operation, V& field, T value, bool valid) {
    CCall call = this->Enter(operation, Needs::Nothing);
    if (call.Failed()) return call.Result();
    if (!valid) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    field = static_cast<V>(value);
    return S_OK;
  }
  HRESULT PutText(std::string_view operation, std::u16string& field, const BSTR& value) {
    CCall call = this->Enter(operation, Needs::Nothing);
    if (call.Failed()) return call.Result();
    field = value.str();
    return S_OK;
  }
};

}  // namespace tsl::qclsim

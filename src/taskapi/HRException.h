// CHRException: fails the current operation with one chosen HRESULT. Thrown by value and
// turned into the HRESULT and error object of the public method by the COM object.
#pragma once

#include "platform/hresult.h"

class CHRException {
 public:
  explicit CHRException(HRESULT hr) noexcept : hr_(hr) {}
  HRESULT Error() const noexcept { return hr_; }

 private:
  HRESULT hr_;
};

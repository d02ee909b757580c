// The phonebook service and its legacy interface.
#pragma once

#include "platform/types.h"
#include "qcl/QclServices.h"

// Memory selectors: the phonebook service takes (memory, storage) pairs, the legacy
// interface a memory alone.
inline constexpr LONG QCL_PB_SIM_MEMORY = 1;
inline constexpr LONG QCL_PB_SIM_STORAGE = 6;
inline constexpr LONG QCL_PB_PHONE_MEMORY = 2;
inline constexpr LONG QCL_PB_PHONE_STORAGE = 5;
inline constexpr LONG QCL_PB_LEGACY_PHONE = 2;
inline constexpr LONG QCL_PB_LEGACY_SIM = 3;

struct IQclPhonebookService : IUnknown {
  // capacity: locations of the memory; used: entries stored; free: locations left.
  virtual HRESULT GetMemoryStatus(LONG memory, LONG storage, LONG* capacity, LONG* used, LONG* free) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclLegacyPhonebook : IUnknown {
  virtual HRESULT GetMemoryStatus(LONG memory, LONG* capacity, LONG* used, LONG* free) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclLegacyPhonebook, "{E205B548-F355-44AB-9F7F-30A46B6CBF1B}")

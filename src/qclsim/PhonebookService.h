// The phonebook service and its legacy interface: memories with their capacities.
#pragma once

#include "qcl/QclPhonebook.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CPhonebookService final : public CSimObject<IQclPhonebookService, IQclLegacyPhonebook> {
 public:
  HRESULT GetMemoryStatus(LONG memory, LONG storage, LONG* capacity, LONG* used, LONG* free) override;
  HRESULT GetMemoryStatus(LONG memory, LONG* capacity, LONG* used, LONG* free) override;
  // One adapter error for both interfaces, counted as "PhonebookService.GetAdapterError".
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim

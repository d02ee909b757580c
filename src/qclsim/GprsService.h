// The GPRS service: the setting groups and the active group.
#pragma once

#include "qcl/QclGprs.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CGprsService final : public CSimObject<IQclGprsService> {
 public:
  HRESULT StoreGroup(LONG index, IQclGprsGroup* group) override;
  HRESULT GetGroup(LONG index, IQclGprsGroup** group) override;
  HRESULT SetActiveGroup(IQclGprsGroup* group) override;
  HRESULT GetActiveGroup(IQclGprsGroup** group) override;
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim

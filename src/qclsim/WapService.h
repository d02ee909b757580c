// The WAP service with its bookmark interface. The bearer calls act on the group this service
// object last fetched or stored.
#pragma once

#include <optional>

#include "qcl/QclWap.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CWapService final : public CSimObject<IQclWapService, IQclWapBookmarks> {
 public:
  HRESULT GetSettingGroup(BYTE group, IQclWapSettingGroup** object) override;
  HRESULT StoreSettingGroup(BYTE group, LONG bearerType, IQclWapSettingGroup* object) override;
  HRESULT GetActiveGroup(BYTE* group) override;
  HRESULT SetActiveGroup(BYTE group) override;
  HRESULT GetBearer(LONG sessionType, LONG bearerType, IQclWapBearer** bearer) override;
  HRESULT StoreBearer(IQclWapBearer* bearer) override;
  HRESULT GetBookmark(LONG index, IQclWapBookmark** bookmark) override;
  HRESULT AddBookmark(IQclWapBookmark* bookmark) override;
  HRESULT DeleteBookmark(SHORT id) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  std::optional<LONG> currentGroup_;  // guarded by the model lock
};

}  // namespace tsl::qclsim

// The bulk clear service: the one request that clears the phone memory's contacts and resets
// the caller groups.
#pragma once

#include "qcl/QclPhonebook.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CBulkClearService final : public CSimObject<IQclBulkClearService> {
 public:
  HRESULT SendRequest(const QclRequest* requests, LONG count, const QclReplySelector* selector, QclReply* reply,
                      LONG* result) override;
  HRESULT GetAdapterError(LONG* error) override;
};

}  // namespace tsl::qclsim

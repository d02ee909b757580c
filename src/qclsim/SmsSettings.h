// The message service's SMS settings interface: the four general flags, one set count for both
// kinds, and the GSM and TDMA parameter sets 1 .. count of the kinds the phone's network has.
// The message service hands it out when asked for the interface.
#pragma once

#include "qcl/QclSmsSettings.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CSmsSettings final : public CSimObject<IQclSmsSettings> {
 public:
  HRESULT GetGeneralSettings(LONG* cellInfo, LONG* replyPath, LONG* confirmationRequest, LONG* gprsAllowed) override;
  HRESULT PutGeneralSettings(LONG cellInfo, LONG replyPath, LONG confirmationRequest, LONG gprsAllowed) override;
  HRESULT GetSetCount(BYTE* count) override;
  HRESULT GetParameterSet(LONG kind, BYTE index, IUnknown** set) override;
  HRESULT PutParameterSet(LONG kind, BYTE index, IUnknown* set) override;
};

}  // namespace tsl::qclsim

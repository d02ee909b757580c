// A caller group's icon object: bytes and format numbers, changed in place and taken over by
// the group's SetIcon.
#pragma once

#include "qcl/QclPhonebook.h"
#include "qclsim/PhonebookSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CIcon final : public CSimObject<IQclIcon> {
 public:
  explicit CIcon(GroupIcon icon) : icon_(std::move(icon)) {}

  HRESULT GetSize(LONG* size) override;
  HRESULT GetByte(LONG index, BYTE* value) override;
  HRESULT SetByte(LONG index, BYTE value) override;
  HRESULT SetFormat(LONG layout, LONG options, LONG width, LONG height) override;
  HRESULT GetAdapterError(LONG* error) override;

  const GroupIcon& Data() const { return icon_; }  // under the model lock

 private:
  GroupIcon icon_;
};

}  // namespace tsl::qclsim

// The message service with its store and folder list interfaces, and the folder object a new
// own folder is described by.
#pragma once

#include <string>

#include "qcl/QclMessages.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CMessageSection;

class CMessageService final : public CSimObject<IQclMessageService, IQclMessageStore, IQclMsgFolderList> {
 public:
  // One adapter error for the three interfaces.
  HRESULT GetAdapterError(LONG* error) override;
  HRESULT GetMessage(LONG memory, LONG folder, SHORT location, IUnknown** message) override;
  HRESULT StoreMessage(LONG memory, LONG folder, LONG location, IUnknown* message) override;
  HRESULT DeleteMessage(LONG memory, LONG folder, LONG location) override;
  HRESULT ListLocations(LONG reserved, LONG memory, LONG selector, LONG folder, VARIANT* locations) override;
  HRESULT GetTitle(LONG memory, LONG folder, LONG location, LONG* flag, LONG* first, LONG* second,
                   BSTR* title) override;
  HRESULT SetTitle(LONG memory, LONG folder, LONG location, const BSTR& title) override;
  HRESULT CreateFolder(IUnknown* folder) override;
  HRESULT DeleteFolder(BYTE folder) override;
  HRESULT GetFolders(VARIANT* numbers, VARIANT* names) override;

 protected:
  // The SMS settings interface (IQclSmsSettings) is an object of its own (SmsSettings.h).
  HRESULT QueryOther(REFIID iid, void** out) override;
};

class CMsgFolderObject final : public CSimObject<IQclMsgFolder> {
 public:
  HRESULT PutNumber(LONG number) override;
  HRESULT PutName(const BSTR& name) override;
  HRESULT GetAdapterError(LONG* error) override;

  // Read under the model lock by the create call.
  LONG Number() const { return number_; }
  const std::u16string& Name() const { return name_; }

 private:
  LONG number_ = 0;
  std::u16string name_;
};

}  // namespace tsl::qclsim

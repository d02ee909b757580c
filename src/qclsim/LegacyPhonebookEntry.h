// A legacy phonebook entry: the name, the first number and the group of a stored contact.
#pragma once

#include "qcl/QclPhonebook.h"
#include "qclsim/PhonebookSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CLegacyPhonebookEntry final : public CSimObject<IQclLegacyPhonebookEntry> {
 public:
  explicit CLegacyPhonebookEntry(const EntryView& entry);

  HRESULT GetName(BSTR* name) override;
  HRESULT GetNumber(BSTR* number) override;
  HRESULT GetGroup(LONG* group) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  std::u16string name_;
  std::u16string number_;
  LONG group_ = 0;  // counted from 0; a contact without a group field is in group 0
};

}  // namespace tsl::qclsim

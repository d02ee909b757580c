// A phonebook entry object: a copy of an entry read, or a new entry to write.
#pragma once

#include "qcl/QclPhonebook.h"
#include "qclsim/PhonebookSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CPhonebookEntry final : public CSimObject<IQclPhonebookEntry> {
 public:
  CPhonebookEntry() = default;
  CPhonebookEntry(const EntryView& fields, LONG memory, LONG storage)
      : fields_(fields), memory_(memory), storage_(storage) {}

  HRESULT GetFieldCount(LONG* count) override;
  HRESULT SelectField(LONG index) override;
  HRESULT GetFieldType(LONG* type) override;
  HRESULT GetFieldText(BSTR* text) override;
  HRESULT GetFieldNumber(LONG* number) override;
  HRESULT DeleteField(LONG index) override;
  HRESULT AddField(LONG type, const BSTR& text, LONG number) override;
  HRESULT SetStorage(LONG storage) override;
  HRESULT SetMemory(LONG memory) override;
  HRESULT GetAdapterError(LONG* error) override;

  // What WriteEntry stores; read under the model lock.
  EntryView Fields() const { return fields_.View(); }
  LONG Memory() const { return memory_; }
  LONG Storage() const { return storage_; }

 private:
  std::optional<ContactField> Selected(CCall& call);  // none (the call failed) without a selection

  CFieldList fields_;
  LONG memory_ = 0;  // 0 until SetMemory: such an entry is not written
  LONG storage_ = 0;
  LONG selected_ = 0;  // from 1; 0 for none
};

}  // namespace tsl::qclsim

// The phonebook service and its legacy interface: contacts in the phone and SIM memories,
// the caller groups.
#pragma once

#include <set>

#include "qcl/QclPhonebook.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CPhonebookService final : public CSimObject<IQclPhonebookService> {
 public:
  HRESULT GetMemoryStatus(LONG memory, LONG storage, LONG* capacity, LONG* used, LONG* free) override;
  // One adapter error for both interfaces, counted as "PhonebookService.GetAdapterError".
  HRESULT GetAdapterError(LONG* error) override;
  HRESULT ReadEntry(LONG mode, LONG reserved, LONG memory, LONG storage, LONG* location, const BSTR& pattern,
                    IQclPhonebookEntry** entry) override;
  HRESULT DeleteEntry(LONG memory, LONG storage, LONG location) override;
  HRESULT CreateEntry(IQclPhonebookEntry** entry) override;
  HRESULT WriteEntry(LONG* location, IQclPhonebookEntry* entry) override;
  HRESULT BeginUpdate(LONG* handle) override;
  HRESULT EndUpdate(LONG handle) override;
  HRESULT ReadCallerGroup(LONG slot, IQclCallerGroup** group) override;
  HRESULT WriteCallerGroup(IQclCallerGroup* group) override;

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  // The legacy interface has calls of the same signatures as the current one, so it is an
  // object of its own that shares the service's identity and lifetime.
  class CLegacy final : public IQclLegacyPhonebook {
   public:
    explicit CLegacy(CPhonebookService& owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return owner_.QueryInterface(iid, out); }
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }
    HRESULT GetMemoryStatus(LONG memory, LONG* capacity, LONG* used, LONG* free) override;
    HRESULT GetAdapterError(LONG* error) override { return owner_.GetAdapterError(error); }
    HRESULT ReadEntry(LONG memory, LONG location, IQclLegacyPhonebookEntry** entry) override;
    HRESULT GetCapabilities(LONG* memories, VARIANT_BOOL* callerGroups, LONG* groupCount) override;
    HRESULT ReadCallerGroup(LONG slot, IQclCallerGroup** group) override;
    HRESULT WriteCallerGroup(IQclCallerGroup* group) override;

   private:
    CPhonebookService& owner_;
  };

  // Caller groups of both interfaces; `first` is the number of the first slot.
  HRESULT ReadGroup(CCall& call, LONG slot, LONG first, LONG pastLastError, IQclCallerGroup** group);
  HRESULT WriteGroup(CCall& call, IQclCallerGroup* group);

  CLegacy legacy_{*this};
  std::set<LONG> updates_;  // open BeginUpdate handles; guarded by the model lock
  LONG nextUpdate_ = 1;
};

}  // namespace tsl::qclsim

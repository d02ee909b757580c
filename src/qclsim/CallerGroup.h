// A caller group object: a copy of one slot's group, written back by WriteCallerGroup.
#pragma once

#include "qcl/QclPhonebook.h"
#include "qclsim/PhonebookSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CCallerGroup final : public CSimObject<IQclCallerGroup> {
 public:
  // index: the group's place in the phone's list; id: its number on the interface that read it.
  CCallerGroup(CallerGroupData data, std::size_t index, LONG id) : data_(std::move(data)), index_(index), id_(id) {}

  HRESULT GetId(LONG* id) override;
  HRESULT SetId(LONG id) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT SetName(const BSTR& name) override;
  HRESULT GetRingingTone(LONG* tone) override;
  HRESULT SetRingingTone(SHORT tone) override;
  HRESULT GetIconActive(VARIANT_BOOL* active) override;
  HRESULT SetIconActive(VARIANT_BOOL active) override;
  HRESULT GetIcon(IQclIcon** icon) override;
  HRESULT SetIcon(IQclIcon* icon) override;
  HRESULT GetVibra(LONG* vibra) override;
  HRESULT SetVibra(LONG vibra) override;
  HRESULT GetAdapterError(LONG* error) override;

  // What WriteCallerGroup stores; read under the model lock.
  const CallerGroupData& Data() const { return data_; }
  std::size_t Index() const { return index_; }

 private:
  CallerGroupData data_;
  std::size_t index_;
  LONG id_;
};

}  // namespace tsl::qclsim

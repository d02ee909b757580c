// The voice memo service, the memo object (also created on its own by class identifier, as a
// memo to add) and its details. Memos handed out are copies that answer without a phone.
#pragma once

#include <memory>

#include "qcl/QclVoiceMemo.h"
#include "qclsim/SimObject.h"
#include "qclsim/VoiceMemoSection.h"

namespace tsl::qclsim {

class CVoiceMemoService final : public CSimObject<IQclVoiceMemoService> {
 public:
  HRESULT AddMemo(IQclVoiceMemo* memo, SHORT* id) override;
  HRESULT GetMemo(SHORT id, IUnknown** memo) override;
  HRESULT DeleteMemo(LONG list, SHORT id) override;
  HRESULT GetAdapterError(LONG* error) override;
  HRESULT ListMemos(LONG list, VARIANT* ids) override;
};

class CVoiceMemo final : public CSimObject<IQclVoiceMemo> {
 public:
  CVoiceMemo() : data_(std::make_shared<VoiceMemoData>()) {}
  CVoiceMemo(SHORT id, const VoiceMemoData& data) : id_(id), data_(std::make_shared<VoiceMemoData>(data)) {}
  // A new memo made through the class factory: "VoiceMemo.Create", so that creating one can fail.
  HRESULT FinalConstruct();
  const VoiceMemoData& Data() const { return *data_; }

  HRESULT GetId(SHORT* id) override;
  HRESULT GetAdapterError(LONG* error) override;
  HRESULT GetDetails(IUnknown** details) override;

 private:
  SHORT id_ = 0;
  std::shared_ptr<VoiceMemoData> data_;  // shared with the details; guarded by the model lock
};

class CVoiceMemoDetails final : public CSimObject<IQclVoiceMemoDetails> {
 public:
  explicit CVoiceMemoDetails(std::shared_ptr<VoiceMemoData> data) : data_(std::move(data)) {}

  HRESULT GetSound(VARIANT* sound) override;
  HRESULT PutSound(const VARIANT& sound) override;
  HRESULT GetRecordTime(DATE* time) override;
  HRESULT PutRecordTime(DATE time) override;
  HRESULT GetAlarmStatus(VARIANT_BOOL* on) override;
  HRESULT PutAlarmStatus(VARIANT_BOOL on) override;
  HRESULT GetAlarmTime(DATE* time) override;
  HRESULT PutAlarmTime(DATE time) override;
  HRESULT GetTitle(BSTR* title) override;
  HRESULT PutTitle(const BSTR& title) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  std::shared_ptr<VoiceMemoData> data_;
};

}  // namespace tsl::qclsim

// A WAP bookmark: a copy of one in the phone's list, or a new one made by its class identifier.
#pragma once

#include "qcl/QclWap.h"
#include "qclsim/AdvancedSections.h"
#include "qclsim/ValueObject.h"

namespace tsl::qclsim {

// Carries the values of one bookmark between the client and the phone's list.
// CWapService::GetBookmark fills a copy and AddBookmark reads one through Data(). Changing a copy
// leaves the list alone, and adding a changed copy makes a further entry instead of replacing the
// old one.
class CWapBookmark final : public CValueObject<IQclWapBookmark> {
 public:
  CWapBookmark() = default;
  explicit CWapBookmark(WapBookmarkData data) : data_(std::move(data)) {}
  const WapBookmarkData& Data() const { return data_; }

  HRESULT GetId(SHORT* v) override { return GetValue("WapBookmark.GetId", v, data_.id); }
  // The id set here stays in the copy: AddBookmark stores the bookmark under a free id of its own
  // choice.
  HRESULT SetId(SHORT v) override { return PutValue("WapBookmark.SetId", data_.id, v); }
  HRESULT GetTitle(BSTR* v) override { return GetText("WapBookmark.GetTitle", v, data_.title); }
  HRESULT SetTitle(const BSTR& v) override { return PutText("WapBookmark.SetTitle", data_.title, v); }
  HRESULT GetUrl(BSTR* v) override { return GetText("WapBookmark.GetUrl", v, data_.url); }
  HRESULT SetUrl(const BSTR& v) override { return PutText("WapBookmark.SetUrl", data_.url, v); }
  HRESULT GetStatus(LONG* v) override { return GetValue("WapBookmark.GetStatus", v, data_.status); }
  HRESULT SetStatus(LONG v) override { return PutValue("WapBookmark.SetStatus", data_.status, v); }
  HRESULT GetAdapterError(LONG* error) override { return AdapterError("WapBookmark.GetAdapterError", error); }

 private:
  WapBookmarkData data_;
};

}  // namespace tsl::qclsim

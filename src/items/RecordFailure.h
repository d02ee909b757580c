// A failure reported with the record it concerns: the client shows the error object's text, so
// the record's name goes into it, before what the phone said about the failure, if anything.
#pragma once

#include <string>

#include "items/ObjectPhoneItem.h"
#include "items/PropertyPhoneItem.h"
#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "taskapi/TaskContext.h"

inline void ReportRecordFailure(CTaskContext& ctx, HRESULT hr, int pit, const std::string& record) {
  std::u16string text = Utf8ToUtf16(record);
  tsl::com::ComPtr<IErrorInfo> phone;
  if (GetErrorInfo(0, &phone) == S_OK && phone) {
    BSTR said;
    if (SUCCEEDED(phone->GetDescription(&said)) && !said.str().empty()) text += u": " + said.str();
  }
  tsl::com::ComPtr<ICreateErrorInfo> info;
  if (SUCCEEDED(CreateErrorInfo(&info)) && info) {
    info->SetDescription(text.c_str());
    SetErrorInfo(0, info.As<IErrorInfo>().Get());
  }
  ctx.ReportFailure(hr, pit);
}

// A text value of the record for such a message, quoted; "" when it has none.
inline std::string QuotedTextOf(const CObjectPhoneItem& record, int pit) {
  const auto* value = static_cast<const CPropertyPhoneItem*>(record.FindChild(pit));
  return "\"" + (value ? Utf16ToUtf8(value->GetString().str()) : std::string()) + "\"";
}

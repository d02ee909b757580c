// A failure reported with the record it concerns: the client shows the error object's text, so
// the record's name goes into it, before what the phone said about the failure, if anything.
#pragma once

#include <string>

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

#include "qclsim/BulkClearService.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/com.h"
#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "BulkClearService.SendRequest",
    "BulkClearService.GetAdapterError",
};
}  // namespace

namespace {

constexpr BYTE kPhonebook = 3;
constexpr std::array<BYTE, 2> kClearData = {0x19, 0x03};
constexpr BYTE kClearReply = 0x1A;
constexpr std::array<BYTE, 2> kReplyDone = {0x19, 0x00};  // the clear, status 0

// The length is compared before the data, so a request shorter than the two expected bytes is
// turned down without reading past its end. The caller has already made sure that there is exactly
// one request to look at.
bool IsPhonebookClear(const QclRequest& r, const QclReplySelector& s) {
  return r.device == 0 && r.resource == kPhonebook && r.version == 1 && r.reserved == 0 &&
         r.length == kClearData.size() && r.data != nullptr && std::equal(kClearData.begin(), kClearData.end(), r.data) &&
         s.resource == kPhonebook && s.message == kClearReply && s.reserved[0] == 0 && s.reserved[1] == 0 &&
         s.flags == 0;
}

}  // namespace

HRESULT CBulkClearService::SendRequest(const QclRequest* requests, LONG count, const QclReplySelector* selector,
                                       QclReply* reply, LONG* result) {
  CCall call = Enter("BulkClearService.SendRequest", Needs::CurrentModel);
  if (requests == nullptr || selector == nullptr || reply == nullptr || result == nullptr) return E_POINTER;
  *reply = QclReply{};
  *result = 0;
  if (call.Failed()) return call.Result();
  // This phone knows one request: the phonebook clear.
  if (count != 1 || !IsPhonebookClear(*requests, *selector)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  auto* data = static_cast<BYTE*>(CoTaskMemAlloc(kReplyDone.size()));
  if (data == nullptr) return E_OUTOFMEMORY;
  call.Phone().Get<CPhonebookSection>().Clear();
  if (const HRESULT hr = call.Changed(); FAILED(hr)) {
    CoTaskMemFree(data);
    return hr;
  }
  std::memcpy(data, kReplyDone.data(), kReplyDone.size());
  *reply = QclReply{kPhonebook, static_cast<DWORD>(kReplyDone.size()), data};
  *result = 1;
  return S_OK;
}

HRESULT CBulkClearService::GetAdapterError(LONG* error) {
  return AdapterError("BulkClearService.GetAdapterError", error);
}

}  // namespace tsl::qclsim

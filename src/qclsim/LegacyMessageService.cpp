// The legacy message service's messages: the two memories' counts and the messages by index.
#include "qclsim/LegacyMessage.h"
#include "qclsim/MessageSection.h"
#include "qclsim/OperationTable.h"
#include "qcl/QclMessages.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "LegacyMessageService.GetMessage",
    "LegacyMessageService.GetPhoneMemoryCount",
    "LegacyMessageService.GetSimMemoryCount",
};

HRESULT Count(const char* operation, std::size_t flag, LONG* count) {
  CCall call(operation, Needs::LegacyModel, LegacyMessageLastError());
  return Answer(call, count,
                [&] { return static_cast<LONG>(call.Phone().Get<CMessageSection>().legacy[flag].size()); });
}
}  // namespace

HRESULT CLegacyMessageService::GetMessage(LONG memoryFlag, LONG index, IQclLegacyMessage** message, LONG) {
  CCall call("LegacyMessageService.GetMessage", Needs::LegacyModel, LegacyMessageLastError());
  if (message == nullptr) return E_POINTER;
  *message = nullptr;
  if (call.Failed()) return call.Result();
  if (memoryFlag != 0 && memoryFlag != 1) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const auto& memory = call.Phone().Get<CMessageSection>().legacy[memoryFlag];
  if (index < 1 || static_cast<std::size_t>(index) > memory.size()) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const auto& stored = memory[static_cast<std::size_t>(index - 1)];
  if (!stored) return call.Fail(QCL_ERROR_MSG_LEGACY_EMPTY);
  *message = tsl::com::MakeObject<CLegacyMessage>(*stored).Detach();
  return S_OK;
}

HRESULT CLegacyMessageService::GetPhoneMemoryCount(LONG* count) {
  return Count("LegacyMessageService.GetPhoneMemoryCount", 1, count);
}

HRESULT CLegacyMessageService::GetSimMemoryCount(LONG* count) {
  return Count("LegacyMessageService.GetSimMemoryCount", 0, count);
}

}  // namespace tsl::qclsim

// The legacy message service's messages (the two memories' counts and the messages by index)
// and its SMS settings (the reply flags, the parameter sets and their count).
#include "qclsim/LegacyMessage.h"
#include "qclsim/MessageSection.h"
#include "qclsim/OperationTable.h"
#include "qclsim/SmsSettingsSection.h"
#include "qcl/QclMessages.h"

namespace tsl::qclsim {

namespace {
// GetSetCount goes by the name of its own interface, LegacySmsSetCount, and the method passes that
// same string.
const COperationTable kOperations{
    "LegacyMessageService.GetMessage",
    "LegacyMessageService.GetPhoneMemoryCount",
    "LegacyMessageService.GetSimMemoryCount",
    "LegacyMessageService.GetReplySettings",
    "LegacyMessageService.GetSmsSet",
    "LegacyMessageService.GetAdapterError",
    "LegacySmsSetCount.GetSetCount",
};

// The flag picks the memory as memoryFlag does in GetMessage: 0 for the SIM, 1 for the phone. The
// result is the number of places, empty ones included: ten places with three messages count as 10.
// A caller who walks from 1 to the count must expect the empty error on the way.
HRESULT Count(const char* operation, std::size_t flag, LONG* count) {
  CCall call(operation, Needs::LegacyModel, LegacyMessageLastError());
  return Answer(call, count,
                [&] { return static_cast<LONG>(call.Phone().Get<CMessageSection>().legacy[flag].size()); });
}
}  // namespace

HRESULT CLegacyMessageService::GetMessage(LONG memoryFlag, LONG index, IQclLegacyMessage** message, LONG) {
  CCall call("LegacyMessageService.GetMessage", Needs::LegacyModel, LegacyMessageLastError());
  // The pointer is tested and cleared before the call's outcome is looked at, so a failed call
  // leaves null behind and no stale pointer.
  if (message == nullptr) return E_POINTER;
  *message = nullptr;
  if (call.Failed()) return call.Result();
  // The flag is used as an array index on the next line, so other values must be stopped here.
  if (memoryFlag != 0 && memoryFlag != 1) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const auto& memory = call.Phone().Get<CMessageSection>().legacy[memoryFlag];
  // Indexes start at 1. With ten places, 10 reads element 9, while 0 and 11 are bad arguments.
  if (index < 1 || static_cast<std::size_t>(index) > memory.size()) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const auto& stored = memory[static_cast<std::size_t>(index - 1)];
  // The index is valid but its place holds no message, which has an error number of its own.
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

HRESULT CLegacyMessageService::GetReplySettings(LONG* confirmationRequest, LONG* replyPath) {
  CCall call("LegacyMessageService.GetReplySettings", Needs::LegacyModel, LegacyMessageLastError());
  // Both pointers are needed; with either one null neither value is written.
  if (confirmationRequest == nullptr || replyPath == nullptr) return E_POINTER;
  if (call.Failed()) return call.Result();
  const CSmsSettingsSection& section = call.Phone().Get<CSmsSettingsSection>();
  *confirmationRequest = section.legacyConfirmationRequest;
  *replyPath = section.legacyReplyPath;
  return S_OK;
}

HRESULT CLegacyMessageService::GetSmsSet(LONG index, BSTR* name, BYTE* protocolId, BYTE* dataCoding, BYTE* validity,
                                         BSTR* serviceCenter) {
  CCall call("LegacyMessageService.GetSmsSet", Needs::LegacyModel, LegacyMessageLastError());
  // The five outputs are tested together before the first is written, so the caller gets a full
  // set or nothing.
  if (!name || !protocolId || !dataCoding || !validity || !serviceCenter) return E_POINTER;
  if (call.Failed()) return call.Result();
  const auto& sets = call.Phone().Get<CSmsSettingsSection>().legacySets;
  // Stopped before the cast below, which would turn a negative index into a huge one and report a
  // missing set instead of a bad argument.
  if (index < 1) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  // The count the phone tells may be above the sets it holds: past the last one it answers 7681.
  if (static_cast<std::size_t>(index) > sets.size()) return call.Fail(QCL_ERROR_SMS_NO_SUCH_SET);
  // Index 1 is element 0; both bounds have been checked by now.
  const LegacySmsSet& set = sets[static_cast<std::size_t>(index - 1)];
  *name = BSTR(set.name);
  *protocolId = set.protocolId;
  *dataCoding = set.dataCoding;
  *validity = set.validityPeriod;
  *serviceCenter = BSTR(set.serviceCenter);
  return S_OK;
}

HRESULT CLegacyMessageService::GetSetCount(LONG* count) {
  CCall call("LegacySmsSetCount.GetSetCount", Needs::LegacyModel, LegacyMessageLastError());
  // Answers the stored count and not the size of legacySets. With a count of 5 and two sets held,
  // GetSmsSet answers indexes 1 and 2 and gives QCL_ERROR_SMS_NO_SUCH_SET for 3 to 5.
  return Answer(call, count, [&] { return call.Phone().Get<CSmsSettingsSection>().legacySetCount; });
}

HRESULT CLegacyMessageService::GetAdapterError(LONG* error) {
  // Unlike the other methods here it asks for no legacy model, since the number does not come from
  // the phone's sections.
  CCall call("LegacyMessageService.GetAdapterError", Needs::Nothing, LegacyMessageLastError());
  return Answer(call, error, [&] { return LegacyMessageLastError(); });
}

}  // namespace tsl::qclsim

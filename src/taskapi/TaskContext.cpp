/*
 * Gives a running task one object through which to question the engine, report progress and
 * failures, and notice a cancel request. The client's thread only sets an atomic flag; the task's
 * thread finds it at its next cancellation point and unwinds by exception. Model questions rest on
 * SetPhoneModel, which stores the code that registry lookups use and the number that trait lookups
 * use.
 */
#include "taskapi/TaskContext.h"

#include <algorithm>

#include "taskapi/CancelException.h"
#include "taskapi/ModelConfig.h"
#include "taskapi/ProductCodes.h"
#include "taskapi/Resources.h"
#include "taskapi/TaskHost.h"
#include "platform/errorinfo.h"

CTaskContext::CTaskContext(TaskKind kind, ITaskHost* engine, CQclServiceCache* services)
    : kind(kind), engine(engine), services(services) {}

// The exchange clears the flag as it reads it, so code that catches the exception can call further
// services without being thrown out again.
void CTaskContext::CheckCancel() {
  // Asked several times per record: only a request that is there pays for taking it.
  if (cancelRequested.load(std::memory_order_relaxed) && cancelRequested.exchange(false)) throw CCancelException();
}

CTaskContext::CFactsMemo::CFactsMemo(CTaskContext& ctx) : ctx_(ctx), owner_(!ctx.facts.Active()) {
  if (owner_) ctx.facts.Start();
}

CTaskContext::CFactsMemo::~CFactsMemo() {
  if (owner_) ctx_.facts.Stop();
}

// Two bits per fact, known and value, let a remembered "no" differ from a question not yet asked.
// Without a memo byte the engine is asked each time.
bool CTaskContext::IsSelected(int pit) {
  std::uint8_t* memo = facts.At(pit);
  if (memo && (*memo & kSelectedKnown)) return (*memo & kSelected) != 0;
  bool selected = true;
  if (engine) engine->QuerySelected(pit, selected);
  if (memo) *memo |= static_cast<std::uint8_t>(kSelectedKnown | (selected ? kSelected : 0));
  return selected;
}

bool CTaskContext::IsSupported(int pit) {
  std::uint8_t* memo = facts.At(pit);
  if (memo && (*memo & kSupportedKnown)) return (*memo & kSupported) != 0;
  bool supported = true;
  if (engine) engine->QuerySupported(pit, supported);
  if (memo) *memo |= static_cast<std::uint8_t>(kSupportedKnown | (supported ? kSupported : 0));
  return supported;
}

int CTaskContext::AddToProgressTotal(int n) {
  CheckCancel();
  progressTotal += n;
  return n;
}

int CTaskContext::ReportProgress(int pit, int increment) {
  CheckCancel();
  // The total must be announced first: with total 10 and current 8, an increment of 5 gives 10,
  // but with total 0 current stays 0.
  progressCurrent = std::min(progressTotal, progressCurrent + increment);
  if (engine) engine->OnProgress(*this, pit);
  return progressCurrent;
}

void CTaskContext::MarkInMemory(int pit) {
  std::uint8_t* memo = facts.At(pit);
  if (memo && (*memo & kMarked)) return;
  if (engine) engine->SetInMemory(pit);
  // Set only after the engine call, so a call that throws is tried again next time.
  if (memo) *memo |= kMarked;
}

void CTaskContext::ReportAdapterError(HRESULT hr, int pit) {
  CheckCancel();
  if (engine) engine->OnAdapterError(hr, pit);
}

void CTaskContext::ReportComError(const _com_error& e, int pit) {
  CheckCancel();
  if (engine) engine->OnComError(e, pit);
}

void CTaskContext::ReportFailure(HRESULT hr, int pit) {
  CheckCancel();
  tsl::com::ComPtr<IErrorInfo> errorInfo;
  // Fetching the error object also takes it off the thread, so it is reported only once.
  GetErrorInfo(0, &errorInfo);
  if (engine) engine->OnComError(_com_error(hr, errorInfo), pit);
}

CString& CTaskContext::GetPhoneType(CString& str) {
  CheckCancel();
  str = phoneType;
  return str;
}

std::optional<LONG> CTaskContext::GetSimCapacity() {
  CheckCancel();
  if (!engine) return std::nullopt;
  return engine->GetSimCapacity(*this);
}

void CTaskContext::SetPhoneModel(const CString& productCode) {
  phoneType = productCode;
  phoneModel = ModelNumberOf(productCode.str());
}

bool CTaskContext::IsLegacyModel() const { return HasModelTrait(phoneModel, kModelLegacy); }

bool CTaskContext::IsFeatureAvailable(int feature) const {
  return !(feature == 2 && HasModelTrait(phoneModel, kModelNoCallListErase));
}

bool CTaskContext::HasTrait(ModelTrait trait) const { return HasModelTrait(phoneModel, trait); }

bool CTaskContext::IsGsmPhone() const { return networkType == 1 || networkType == 5 || networkType == 6; }

// Network type 5 counts as both GSM and TDMA; the initial 0 counts as neither.
bool CTaskContext::IsTdmaPhone() const { return networkType == 2 || networkType == 5; }

namespace {

// A value of the attached model's key, read afresh on every question.
std::optional<DWORD> ModelValue(CTaskContext& ctx, UINT nameResource) {
  CString name;
  if (!LoadResourceString(nameResource, name)) return std::nullopt;
  CString productCode;
  // GetPhoneType is a cancellation point, so these registry questions can throw too.
  const std::optional<CString> key = ModelKeyPath(ctx.GetPhoneType(productCode));
  if (!key) return std::nullopt;
  return ReadModelValue(*key, name);
}

}  // namespace

bool CTaskContext::UsesQclCalendar() {
  const std::optional<DWORD> value = ModelValue(*this, IDS_USES_QCL_CALENDAR);
  return value && *value != 0;
}

bool CTaskContext::IsWapBearerEnabled(int bit) {
  const std::optional<DWORD> value = ModelValue(*this, IDS_WAP_BEARERS);
  // The mask keeps the shift within 0 to 31: for value 5, bits 0 and 2 are enabled, and bit 34 is
  // read as bit 2.
  return value && ((*value >> (bit & 31)) & 1u) != 0;
}

void CTaskContext::ResetProgress() {
  progressCurrent = progressTotal = 0;
  // Drops a request still pending, so it cannot stop the work that follows.
  cancelRequested = false;
}

#include "engine/Engine.h"

#include "engine/HRException.h"
#include "items/Phone.h"
#include "platform/connpoint.h"
#include "qcl/QclPhonebook.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

tsl::com::ComPtr<IConnectionPoint> NotificationPoint(const tsl::com::ComPtr<IQclTerminalManager>& manager) {
  const auto container = manager.As<IConnectionPointContainer>();
  if (!container) _com_issue_error(E_NOINTERFACE);
  tsl::com::ComPtr<IConnectionPoint> point;
  if (const HRESULT hr = container->FindConnectionPoint(IID_IQclTerminalEvents, &point); FAILED(hr))
    _com_issue_error(hr);
  return point;
}

}  // namespace

CEngine::CEngine(IEngineEvents* events, CQclServiceCache* cache)
    : serviceCache(cache), creatorThreadId(GetCurrentThreadId()) {
  BuildItemMap(itemMap);
  catalogue = std::make_unique<CEngineItemCollection>(this);
  const tsl::com::ComPtr<IQclTerminalManager> manager = serviceCache->Get<IQclTerminalManager>();
  if (!manager) _com_issue_error(E_POINTER);
  auto sink = tsl::com::MakeObject<CQclNotifySink>(static_cast<IDeviceListener*>(this));
  if (const HRESULT hr = NotificationPoint(manager)->Advise(sink.Get(), &sink->cookie); FAILED(hr))
    _com_issue_error(hr);
  notifySink = std::move(sink);
  manager->StartNotifications();
  this->events = events;
}

CEngine::~CEngine() {
  try {
    const tsl::com::ComPtr<IQclTerminalManager> manager = serviceCache->Get<IQclTerminalManager>();
    manager->StopNotifications();
    NotificationPoint(manager)->Unadvise(notifySink->cookie);
  } catch (const _com_error&) {
    // The terminal manager was there at construction; if it no longer answers there is
    // nothing left to unsubscribe from.
  }
  notifySink.Reset();
  memory.reset();
  taskContext.reset();
  catalogue.reset();
}

bool CEngine::Initialize() {
  const bool reset = catalogue->ResetAll();
  if (reset) {
    CSingleLock lock(&factsLock, TRUE);
    catalogue->LoadSupport(phoneType);
  }
  memory.reset();
  taskContext.reset();
  return reset;
}

void CEngine::GetPhoneInfo(CString& id, CString& type, int* media) {
  if (media == nullptr) throw CHRException(E_POINTER);
  CSingleLock lock(&factsLock, TRUE);
  id = phoneId;
  type = phoneType;
  *media = mediaType;
}

void CEngine::ErasePhone() { throw CHRException(E_NOTIMPL); }
void CEngine::ReadPhone() { throw CHRException(E_NOTIMPL); }
void CEngine::WritePhone() { throw CHRException(E_NOTIMPL); }
void CEngine::ReadFile(int, const BSTR&) { throw CHRException(E_NOTIMPL); }
void CEngine::WriteFile(int, const BSTR&) { throw CHRException(E_NOTIMPL); }
void CEngine::GetPhoneDateTime(DATE*) { throw CHRException(E_NOTIMPL); }
void CEngine::SetPhoneDateTime(DATE) { throw CHRException(E_NOTIMPL); }
void CEngine::OnPhoneAttached(const BSTR&) { throw CHRException(E_NOTIMPL); }

void CEngine::OnPhoneRemoved() {
  {
    CSingleLock lock(&factsLock, TRUE);
    attached = false;
    phoneType.Empty();
    phoneId.Empty();
    mediaType = 0;
    networkType = 0;
  }
  if (events) events->DeviceNotify(REMOVED);
}

void CEngine::RequestCancel() {
  if (taskContext) taskContext->RequestCancel();
}

CPhone& CEngine::ReplaceMemory() {
  memory = std::make_unique<CPhone>();
  return *memory;
}

CQclServiceCache& CEngine::ChooseCache(std::optional<CQclServiceCache>& local) {
  if (GetCurrentThreadId() == creatorThreadId) return *serviceCache;
  return local.emplace();
}

CTaskContext& CEngine::QueryContext() {
  if (!taskContext) {
    try {
      taskContext = std::make_unique<CTaskContext>(TASK_READ, this, serviceCache);
    } catch (const std::bad_alloc&) {
      throw CHRException(E_OUTOFMEMORY);
    }
  }
  CSingleLock lock(&factsLock, TRUE);
  taskContext->SetPhoneModel(phoneType);
  taskContext->networkType = networkType;
  return *taskContext;
}

bool CEngine::IsWrittenToSim(int item) {
  std::optional<CQclServiceCache> local;
  CQclServiceCache& cache = ChooseCache(local);
  if (!memory) throw CHRException(TSL_E_NO_DATA);
  const int count = catalogue->GetMemoryCount(item);
  if (count <= 0) throw CHRException(TSL_E_NO_DATA);
  if (item != TSL_ENG_ITEM_CONTACTS_SIM) return false;
  CTaskContext& ctx = QueryContext();
  if (!ctx.IsSupported(225)) return false;  // PIT_CONTACT_SIM
  const std::optional<LONG> capacity = ReadSimCapacity(cache, ctx.IsLegacyModel());
  return capacity && count <= *capacity;
}

std::optional<LONG> CEngine::ReadSimCapacity(CQclServiceCache& cache, bool legacy) {
  const tsl::com::ComPtr<IQclPhonebookService> phonebook = cache.Get<IQclPhonebookService>();
  LONG capacity = 0, used = 0, left = 0, code = 0;
  if (legacy) {
    const auto older = phonebook.As<IQclLegacyPhonebook>();
    if (!older) _com_issue_error(E_POINTER);
    if (SUCCEEDED(older->GetMemoryStatus(QCL_PB_LEGACY_SIM, &capacity, &used, &left))) return capacity;
    older->GetAdapterError(&code);
  } else {
    if (SUCCEEDED(phonebook->GetMemoryStatus(QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, &capacity, &used, &left)))
      return capacity;
    phonebook->GetAdapterError(&code);
  }
  if (events) events->AdapterError(code, TSL_ENG_ITEM_CONTACTS_SIM);
  return std::nullopt;
}

void CEngine::OnAdapterError(HRESULT hr, int pit) {
  if (events) events->AdapterError(hr, ItemFromPit(pit));
}

void CEngine::OnComError(const _com_error& e, int pit) {
  if (events) events->ComError(e, ItemFromPit(pit));
}

void CEngine::OnProgress(CTaskContext& ctx, int pit) {
  const int item = ItemFromPit(pit);
  if (events) events->ProgressResp(ctx.progressTotal, ctx.progressCurrent, item);
}

bool CEngine::QuerySelected(int pit, bool& out) {
  out = catalogue->IsSelected(ItemFromPit(pit));
  return true;
}

bool CEngine::QuerySupported(int pit, bool& out) {
  const int item = ItemFromPit(pit);
  CSingleLock lock(&factsLock, TRUE);
  out = catalogue->IsSupported(item);
  return true;
}

void CEngine::SetInMemory(int pit) { catalogue->SetInMemory(ItemFromPit(pit), true); }

CString& CEngine::GetMemoryProductCode(CString& str) {
  str = memory ? memory->GetProductCode() : CString();
  return str;
}

CString& CEngine::GetPhoneType(CString& str) {
  CSingleLock lock(&factsLock, TRUE);
  str = phoneType;
  return str;
}

void CEngine::OnMemoryItemFound(int queryItem, int foundItem, int parentItem) {
  if (events) events->QueryMemoryResp(queryItem, foundItem, parentItem);
}

void CEngine::OnSupportedItemFound(int queryItem, int foundItem, int parentItem) {
  if (events) events->QuerySupportResp(queryItem, foundItem, parentItem);
}

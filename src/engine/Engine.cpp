/*
 * Holds what is known of the attached phone, the data read from it or from a backup file, and the
 * catalogue of items, and runs the tasks on them. A task gets its services, makes a context,
 * counts its work and then does it through the CPhone in memory, which reports back through the On
 * and Query callbacks. Facts about the phone change on the connection library's thread and are
 * guarded by factsLock; contextLock guards the task context and the cancel flags. The caller has
 * to keep tasks and synchronous calls from overlapping, as memory itself has no lock. Events name
 * items, so PITs are translated before they are raised.
 */
#include "engine/Engine.h"

#include <utility>

#include "taskapi/HRException.h"
#include "engine/ReplacementFile.h"
#include "items/CsvFile.h"
#include "items/Phone.h"
#include "items/QclCalls.h"
#include "items/TextFile.h"
#include "platform/connpoint.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "qcl/QclIdentity.h"
#include "qcl/QclPhone.h"
#include "qcl/QclPhonebook.h"
#include "tsleng/TSLEngineIds.h"
#include "tsleng/TSLEngineTypes.h"

namespace {

using tsl::com::ComPtr;

// Used both to subscribe and to unsubscribe. It either returns a usable point or throws
// _com_error, so callers need no null test.
ComPtr<IConnectionPoint> NotificationPoint(const ComPtr<IQclTerminalManager>& manager) {
  const auto container = manager.As<IConnectionPointContainer>();
  if (!container) _com_issue_error(E_NOINTERFACE);
  ComPtr<IConnectionPoint> point;
  if (const HRESULT hr = container->FindConnectionPoint(IID_IQclTerminalEvents, &point); FAILED(hr))
    _com_issue_error(hr);
  return point;
}

// The root PIT of the subtree a backup file of a top-level item holds.
int RootPitOf(int item) {
  switch (item) {
// Each entry of the list becomes one case that returns its root PIT.
#define TSL_ENG_BACKUP_FILE(name, rootPit, fileName) \
  case TSL_ENG_ITEM_##name:                          \
    return rootPit;
#include "tsleng/TSLEngineItems.def"
    default: throw CHRException(E_NOTIMPL);
  }
}

// A file name in the system's ANSI code page, which every file system call takes.
CString AnsiPath(const BSTR& fileName) { return CString(Utf16ToUtf8(fileName.str())); }

}  // namespace

// The creating thread's id is kept because ChooseCache lets only that thread use the shared
// service cache.
CEngine::CEngine(IEngineEvents* events, CQclServiceCache* cache)
    : serviceCache(cache), creatorThreadId(GetCurrentThreadId()) {
  BuildItemMap(itemMap);
  catalogue = std::make_unique<CEngineItemCollection>(this);
  const ComPtr<IQclTerminalManager> manager = serviceCache->Get<IQclTerminalManager>();
  if (!manager) _com_issue_error(E_POINTER);
  auto sink = tsl::com::MakeObject<CQclNotifySink>(static_cast<IDeviceListener*>(this));
  // Subscribed before notifications are started, so that the first one already finds the sink. The
  // cookie is kept in the sink for the destructor's Unadvise.
  if (const HRESULT hr = NotificationPoint(manager)->Advise(sink.Get(), &sink->cookie); FAILED(hr))
    _com_issue_error(hr);
  notifySink = std::move(sink);
  manager->StartNotifications();
  // Stored last and with release order, so a thread that reads the pointer with acquire order also
  // sees the members set above.
  this->events.store(events, std::memory_order_release);
}

CEngine::~CEngine() {
  try {
    const ComPtr<IQclTerminalManager> manager = serviceCache->Get<IQclTerminalManager>();
    // The constructor's steps in reverse: notifications stop first, then the sink is disconnected.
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

// Returns false when the catalogue could not be reset; support is then not reloaded, but the data
// and the context are dropped all the same.
bool CEngine::Initialize() {
  bool reset = false;
  {
    CSingleLock lock(&factsLock, TRUE);
    reset = catalogue->ResetAll();
    if (reset) catalogue->LoadSupport(phoneType);
  }
  // From here on writing to the phone or to a file fails with TSL_E_NO_DATA until a CPhone is made
  // again.
  memory.reset();
  CSingleLock lock(&contextLock, TRUE);
  taskContext.reset();
  return reset;
}

// Answers from the facts stored at the last attach or removal and does not call the phone.
void CEngine::GetPhoneInfo(CString& id, CString& type, int* media) {
  if (media == nullptr) throw CHRException(E_POINTER);
  CSingleLock lock(&factsLock, TRUE);
  id = phoneId;
  type = phoneType;
  *media = mediaType;
}

bool CEngine::QuerySupport(int item) {
  std::vector<std::array<int, 3>> found;
  bool valid = false;
  {
    CSingleLock lock(&factsLock, TRUE);
    // While this is set, OnSupportedItemFound collects its finds here. They are sent once
    // factsLock is free, so that no sink runs while the library's thread waits for the lock.
    supportFound = &found;
    try {
      valid = catalogue->QuerySupport(item);
    } catch (...) {
      // The list is a local, so the pointer must be cleared on this path as well.
      supportFound = nullptr;
      throw;
    }
    supportFound = nullptr;
  }
  if (IEngineEvents* sink = Events()) {
    for (const auto& [query, foundItem, parent] : found) sink->QuerySupportResp(query, foundItem, parent);
  }
  return valid;
}

void CEngine::RunTask(TaskKind kind) {
  // Declared before the release guard below and so destroyed after it: the context lets go of the
  // services before the cache that holds them ends.
  std::optional<CQclServiceCache> local;
  CQclServiceCache& cache = ChooseCache(local);
  CString type;
  int network = 0;
  {
    // The facts are copied once, so the task keeps one model and network type even if the phone
    // goes away while it runs.
    CSingleLock lock(&factsLock, TRUE);
    if (!attached) throw CHRException(TSL_E_PHONE_NOT_ATTACHED);
    type = phoneType;
    network = networkType;
  }
  if (kind == TASK_WRITE && !memory) throw CHRException(TSL_E_NO_DATA);

  CTaskContext& ctx = NewTaskContext(kind, cache);
  // The context stays after the task; the services it names may not.
  struct ServicesRelease {
    CTaskContext& ctx;
    ~ServicesRelease() { ctx.services = nullptr; }
  } release{ctx};
  ctx.SetPhoneModel(type);
  ctx.networkType = network;
  if (kind == TASK_READ) {
    // A read starts from an empty CPhone and clears the in-memory marks from item 0 down, so
    // nothing of an earlier phone remains.
    ReplaceMemory();
    catalogue->SetInMemorySubtree(0, false);
  } else if (!memory) {
    // An erase needs a CPhone only for its methods, so an empty one will do; a write without data
    // has already been refused.
    ReplaceMemory();
  }

  // Counting comes before the work so that the first progress event can already carry the total.
  switch (kind) {
    case TASK_ERASE: memory->CountEraseWork(ctx); break;
    case TASK_READ: memory->CountReadWork(ctx); break;
    case TASK_WRITE: memory->CountWriteWork(ctx); break;
  }
  ctx.CheckCancel();
  if (IEngineEvents* sink = Events()) sink->ProgressResp(ctx.progressTotal, 0, -1);
  switch (kind) {
    case TASK_ERASE: memory->EraseFromPhone(ctx); break;
    case TASK_READ: memory->ReadFromPhone(ctx); break;
    case TASK_WRITE: memory->WriteToPhone(ctx); break;
  }
  // Steps that were left out would leave the display short of the end. With 37 of 40 steps
  // counted, one more event reports 40 of 40; with 40 of 40 none is sent.
  if (ctx.progressCurrent < ctx.progressTotal) {
    if (IEngineEvents* sink = Events()) sink->ProgressResp(ctx.progressTotal, ctx.progressTotal, -1);
  }
}

void CEngine::ReadFile(int item, const BSTR& fileName) {
  const CString path = AnsiPath(fileName);
  // Opened first: a file that cannot be opened throws before the memory or the marks are touched.
  CTextFile file(path, CTextFile::modeRead);
  // A CPhone that is already there is kept and loaded into, unlike in a read from the phone.
  if (!memory) ReplaceMemory();
  const int rootPit = RootPitOf(item);
  catalogue->SetInMemorySubtree(item, false);
  // Lets MarkInMemory skip PITs it has already marked during this load. LoadEnd switches this off
  // again on every way out, exceptions included.
  loadMarked.Start();
  struct LoadEnd {
    CPitFlags& marked;
    ~LoadEnd() { marked.Stop(); }
  } loadEnd{loadMarked};
  CCsvFile reader(file, rootPit, this);
  memory->LoadFromCsv(reader);
  // A file without a single object line counts as a failure, although the item's marks have been
  // cleared by then.
  if (reader.GetObjectLinesRead() == 0) throw CHRException(TSL_E_NO_DATA);
  file.Close();
}

void CEngine::WriteFile(int item, const BSTR& fileName) {
  const CString path = AnsiPath(fileName);
  // Tested before the temporary file is made, so a call without data leaves nothing on disk.
  if (!memory) throw CHRException(TSL_E_NO_DATA);
  const int rootPit = RootPitOf(item);
  CReplacementFile replacement(path);
  try {
    CTextFile file(replacement.TempPath(), CTextFile::modeCreate | CTextFile::modeWrite);
    CCsvFile writer(file, rootPit, nullptr);
    // Voice memo sound files go beside the final backup, which stays in place until then.
    writer.SetBackupPath(path);
    try {
      memory->SaveToCsv(writer);
      // Closed before the file is made read-only and put in place of the old backup. The attribute
      // is set on the temporary file, so the backup is never in place without it.
      file.Close();
      file.SetAttributes(FILE_ATTRIBUTE_READONLY);
      replacement.Commit();
    } catch (...) {
      // Covers a failed Commit too. The exception then goes on to the outer handler, which may
      // correct its file name.
      writer.AbandonSave();
      throw;
    }
    writer.CommitSave();
  } catch (CFileException& e) {
    // The temporary name means nothing to the user: the failure is the backup file's.
    if (e.m_strFileName == replacement.TempPath()) e.m_strFileName = path;
    throw;
  }
}

void CEngine::GetPhoneDateTime(DATE* value) {
  if (value == nullptr) throw CHRException(E_POINTER);
  // Read into a local, so a failed call cannot leave a partial value with the caller, who gets 0.0
  // instead.
  DATE read = 0.0;
  const bool ok = CallClock([&](IQclLegacyPhone& phone) { return phone.GetDateTime(&read); },
                            [&](IQclTerminalManager& manager) { return manager.GetDateTime(&read); });
  *value = ok ? read : 0.0;
}

void CEngine::SetPhoneDateTime(DATE value) {
  CallClock([&](IQclLegacyPhone& phone) { return phone.SetDateTime(value); },
            [&](IQclTerminalManager& manager) { return manager.SetDateTime(value); });
}

// Picks the clock call that fits the model, each of them working on a different interface. A
// failed call or missing service is raised as an event with item -1 and gives false, not an
// exception. Errors from QueryContext lie outside the try block and do reach the caller.
template <class LegacyCall, class CurrentCall>
bool CEngine::CallClock(LegacyCall legacyCall, CurrentCall currentCall) {
  const bool legacy = QueryContext().IsLegacyModel();
  try {
    if (legacy) {
      const auto phone = serviceCache->Get<IQclPhoneService>().As<IQclLegacyPhone>();
      if (!phone) _com_issue_error(E_POINTER);
      if (SUCCEEDED(legacyCall(*phone))) return true;
      RaiseAdapterErrorOf(*phone, -1);
    } else {
      const ComPtr<IQclTerminalManager> manager = serviceCache->Get<IQclTerminalManager>();
      const HRESULT hr = currentCall(*manager);
      if (SUCCEEDED(hr)) return true;
      RaiseComError(_com_error(hr), -1);
    }
  } catch (const _com_error& e) {
    RaiseComError(e, -1);
  }
  return false;
}

void CEngine::OnPhoneAttached(const BSTR& productCode) {
  const CString code = CString(Utf16ToUtf8(productCode.str()));
  {
    CSingleLock lock(&factsLock, TRUE);
    attached = true;
    // Support is loaded again only when the product code changes. A removal empties phoneType, so
    // the same phone is loaded afresh when it comes back.
    if (code != phoneType) {
      phoneType = code;
      catalogue->LoadSupport(phoneType);
    }
  }
  std::optional<CQclServiceCache> local;
  CQclServiceCache& cache = ChooseCache(local);
  // The three reads run without factsLock, because they call services and may raise events. Each
  // reports its own failure and returns an empty or zero value, so one that fails does not stop
  // the others.
  const CString id = ReadPhoneId(cache, IsLegacyProductCode(code.str()));
  const int media = ReadMediaType(cache);
  const int network = ReadNetworkType(cache);
  {
    CSingleLock lock(&factsLock, TRUE);
    phoneId = id;
    mediaType = media;
    networkType = network;
    // Either the id or the product code is enough. If both are empty the phone counts as not
    // attached, and tasks fail with TSL_E_PHONE_NOT_ATTACHED.
    attached = !phoneId.IsEmpty() || !phoneType.IsEmpty();
  }
  if (IEngineEvents* sink = Events()) sink->DeviceNotify(ATTACHED);
}

// Clears only the facts about the phone. The data in memory stays, so it can still be written to a
// file after the phone is unplugged.
void CEngine::OnPhoneRemoved() {
  {
    CSingleLock lock(&factsLock, TRUE);
    attached = false;
    phoneType.Empty();
    phoneId.Empty();
    mediaType = 0;
    networkType = 0;
  }
  if (IEngineEvents* sink = Events()) sink->DeviceNotify(REMOVED);
}

CString CEngine::ReadPhoneId(CQclServiceCache& cache, bool legacy) {
  BSTR id;
  try {
    if (legacy) {
      const auto details = cache.Get<IQclIdentityService>().As<IQclIdentityDetails>();
      if (!details) _com_issue_error(E_POINTER);
      if (FAILED(details->ReadPhoneId(&id))) {
        RaiseAdapterErrorOf(*details, -1);
        return {};
      }
    } else {
      ComPtr<IQclTerminal> terminal;
      HRESULT hr = cache.Get<IQclTerminalManager>()->GetCurrentTerminal(&terminal);
      // The second call is made only if the first succeeded, so a single test below serves both.
      if (SUCCEEDED(hr)) hr = terminal->GetIdentifier(&id);
      if (FAILED(hr)) {
        RaiseComError(_com_error(hr), -1);
        return {};
      }
    }
  } catch (const _com_error& e) {
    RaiseComError(e, -1);
    return {};
  }
  return CString(Utf16ToUtf8(id.str()));
}

int CEngine::ReadMediaType(CQclServiceCache& cache) {
  try {
    const ComPtr<IQclPhoneService> phone = cache.Get<IQclPhoneService>();
    // The call returns both values; the port is not used.
    LONG media = 0, port = 0;
    if (SUCCEEDED(phone->GetMediaType(&media, &port))) return media;
    RaiseAdapterErrorOf(*phone, -1);
  } catch (const _com_error& e) {
    RaiseComError(e, -1);
  }
  return 0;
}

int CEngine::ReadNetworkType(CQclServiceCache& cache) {
  try {
    ComPtr<IQclTerminal> terminal;
    LONG network = 0;
    HRESULT hr = cache.Get<IQclTerminalManager>()->GetCurrentTerminal(&terminal);
    if (SUCCEEDED(hr)) hr = terminal->GetNetworkType(&network);
    if (SUCCEEDED(hr)) return network;
    RaiseComError(_com_error(hr), -1);
  } catch (const _com_error& e) {
    RaiseComError(e, -1);
  }
  return 0;
}

// Opens the span in which a task has passed the gate but has no context yet. The context of an
// earlier task may still exist, and a cancel must not go to that one.
void CEngine::PrepareTask() {
  CSingleLock lock(&contextLock, TRUE);
  taskStarting = true;
  cancelPending = false;
}

void CEngine::RequestCancel() {
  CSingleLock lock(&contextLock, TRUE);
  // In that span the cancel is only noted, and NewTaskContext hands it on. Later it goes straight
  // to the running task's context.
  if (taskStarting)
    cancelPending = true;
  else if (taskContext)
    taskContext->RequestCancel();
}

CPhone& CEngine::ReplaceMemory() {
  try {
    // The new CPhone is complete before the old one is destroyed, so running out of memory leaves
    // the old data in place. References to the old one are invalid afterwards.
    memory = std::make_unique<CPhone>();
  } catch (const std::bad_alloc&) {
    throw CHRException(E_OUTOFMEMORY);
  }
  return *memory;
}

// The creating thread shares the engine's cache. Any other thread gets a new one, built in the
// caller's optional, so the returned reference is valid only as long as that optional.
CQclServiceCache& CEngine::ChooseCache(std::optional<CQclServiceCache>& local) {
  if (GetCurrentThreadId() == creatorThreadId) return *serviceCache;
  return local.emplace();
}

CTaskContext& CEngine::NewTaskContext(TaskKind kind, CQclServiceCache& cache) {
  std::unique_ptr<CTaskContext> ctx;
  try {
    ctx = std::make_unique<CTaskContext>(kind, this, &cache);
  } catch (const std::bad_alloc&) {
    throw CHRException(E_OUTOFMEMORY);
  }
  CSingleLock lock(&contextLock, TRUE);
  taskContext = std::move(ctx);
  // A noted cancel is passed on and the starting span closed under one lock, so no cancel can fall
  // between the two. One made from the state event of ReadPhone therefore stops the task at its
  // first check.
  if (std::exchange(cancelPending, false)) taskContext->RequestCancel();
  taskStarting = false;
  return *taskContext;
}

// Takes the context left by the last task, or makes one of kind TASK_READ, and brings its model
// and network type up to date. The two locks are taken one after the other, never nested. After a
// task the context's services are null, so callers use a cache they chose themselves.
CTaskContext& CEngine::QueryContext() {
  {
    CSingleLock lock(&contextLock, TRUE);
    if (!taskContext) {
      try {
        taskContext = std::make_unique<CTaskContext>(TASK_READ, this, serviceCache);
      } catch (const std::bad_alloc&) {
        throw CHRException(E_OUTOFMEMORY);
      }
    }
  }
  CSingleLock lock(&factsLock, TRUE);
  taskContext->SetPhoneModel(phoneType);
  taskContext->networkType = networkType;
  return *taskContext;
}

// Judges by number alone whether the contacts in memory fit on the SIM. With a capacity of 250,
// 200 contacts give true and 251 give false; a capacity that could not be read also gives false.
bool CEngine::IsWrittenToSim(int item) {
  std::optional<CQclServiceCache> local;
  CQclServiceCache& cache = ChooseCache(local);
  if (!memory) throw CHRException(TSL_E_NO_DATA);
  const int count = catalogue->GetMemoryCount(item);
  if (count <= 0) throw CHRException(TSL_E_NO_DATA);
  if (item != TSL_ENG_ITEM_CONTACTS_SIM) return false;
  CTaskContext& ctx = QueryContext();
  if (!ctx.IsSupported(PIT_CONTACT_SIM)) return false;
  const std::optional<LONG> capacity = ReadSimCapacity(cache, ctx.IsLegacyModel());
  return capacity && count <= *capacity;
}

// An empty result means the capacity could not be read, which keeps it apart from a capacity of 0.
// The used and left figures are filled in by the call but play no part.
std::optional<LONG> CEngine::ReadSimCapacity(CQclServiceCache& cache, bool legacy) {
  try {
    const ComPtr<IQclPhonebookService> phonebook = cache.Get<IQclPhonebookService>();
    LONG capacity = 0, used = 0, left = 0;
    if (legacy) {
      const auto older = phonebook.As<IQclLegacyPhonebook>();
      if (!older) _com_issue_error(E_POINTER);
      if (SUCCEEDED(older->GetMemoryStatus(QCL_PB_LEGACY_SIM, &capacity, &used, &left))) return capacity;
      RaiseAdapterErrorOf(*older, TSL_ENG_ITEM_CONTACTS_SIM);
    } else {
      if (SUCCEEDED(phonebook->GetMemoryStatus(QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, &capacity, &used, &left)))
        return capacity;
      RaiseAdapterErrorOf(*phonebook, TSL_ENG_ITEM_CONTACTS_SIM);
    }
  } catch (const _com_error& e) {
    // A phonebook service that cannot be created is the SIM's failure, not the caller's.
    RaiseComError(e, TSL_ENG_ITEM_CONTACTS_SIM);
  }
  return std::nullopt;
}

void CEngine::RaiseAdapterError(long code, int item) {
  if (IEngineEvents* sink = Events()) sink->AdapterError(code, item);
}

void CEngine::RaiseComError(const _com_error& e, int item) {
  if (IEngineEvents* sink = Events()) sink->ComError(e, item);
}

template <class Interface>
void CEngine::RaiseAdapterErrorOf(Interface& failed, int item) {
  RaiseAdapterError(AdapterErrorOf(failed), item);
}

// Called back by the running task, on that task's thread, with the adapter's code in the HRESULT.
void CEngine::OnAdapterError(HRESULT hr, int pit) { RaiseAdapterError(hr, ItemFromPit(pit)); }

void CEngine::OnComError(const _com_error& e, int pit) { RaiseComError(e, ItemFromPit(pit)); }

void CEngine::OnProgress(CTaskContext& ctx, int pit) {
  const int item = ItemFromPit(pit);
  if (IEngineEvents* sink = Events()) sink->ProgressResp(ctx.progressTotal, ctx.progressCurrent, item);
}

// The answer is in out; the return value is true for a selected and an unselected item alike.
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

void CEngine::MarkInMemory(int pit) {
  std::uint8_t* marked = loadMarked.At(pit);
  // During a load the first object of a PIT sets the mark and later ones stop here, so 300 objects
  // of one PIT cost one catalogue call. When At gives no flag, the catalogue is called each time.
  if (marked && *marked) return;
  SetInMemory(pit);
  if (marked) *marked = 1;
}

CString& CEngine::GetMemoryProductCode(CString& str) {
  // Empty when nothing is in memory. The reference returned is the caller's own string.
  str = memory ? memory->GetProductCode() : CString();
  return str;
}

std::optional<LONG> CEngine::GetSimCapacity(CTaskContext& ctx) {
  std::optional<CQclServiceCache> local;
  // A running task lends its services. Once they have been released, a cache that suits the
  // calling thread takes their place.
  return ReadSimCapacity(ctx.services ? *ctx.services : ChooseCache(local), ctx.IsLegacyModel());
}

void CEngine::OnMemoryItemFound(int queryItem, int foundItem, int parentItem) {
  if (IEngineEvents* sink = Events()) sink->QueryMemoryResp(queryItem, foundItem, parentItem);
}

void CEngine::OnSupportedItemFound(int queryItem, int foundItem, int parentItem) {
  // QuerySupport is collecting and holds factsLock, so the find is stored; otherwise it is raised
  // at once.
  if (supportFound != nullptr) {
    supportFound->push_back({queryItem, foundItem, parentItem});
  } else if (IEngineEvents* sink = Events()) {
    sink->QuerySupportResp(queryItem, foundItem, parentItem);
  }
}

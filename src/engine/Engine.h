// CEngine: the engine proper, free of COM plumbing. It owns the memory (the phone item tree),
// the catalogue with the item map, the task context of the last task and the subscription to
// the connection library's device notifications, and raises the public events only through
// IEngineEvents.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "engine/DeviceListener.h"
#include "engine/EngineEvents.h"
#include "engine/EngineItemCollection.h"
#include "engine/EngineItemListener.h"
#include "items/FileLoadListener.h"
#include "engine/ItemMap.h"
#include "engine/QclNotifySink.h"
#include "taskapi/PitFlags.h"
#include "taskapi/QclServiceCache.h"
#include "taskapi/TaskContext.h"
#include "taskapi/TaskHost.h"
#include "platform/bstr.h"
#include "platform/cstring.h"
#include "platform/threads.h"

class CPhone;

class CEngine : public ITaskHost, public IEngineItemListener, public IDeviceListener, public IFileLoadListener {
 public:
  // cache holds the QCL services of the creating thread and outlives the engine; events may be
  // null. Subscribes to the terminal manager's notifications; a failure throws _com_error.
  CEngine(IEngineEvents* events, CQclServiceCache* cache);
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;
  ~CEngine() override;

  // Clears selection, memory and the task context and reloads the support of the phone's model.
  bool Initialize();
  void GetPhoneInfo(CString& phoneId, CString& phoneType, int* mediaType);
  bool IsValidItem(int item) const { return catalogue->IsValidItem(item); }
  bool QueryMemory(int item) { return catalogue->QueryMemory(item); }
  // The support flags are walked under the facts lock and the events raised after it.
  bool QuerySupport(int item);
  bool Select(int item, bool checked) { return catalogue->Select(item, checked); }
  // The phone tasks, on the calling (worker) thread; a failure or a cancel is an exception.
  void ErasePhone() { RunTask(TASK_ERASE); }
  void ReadPhone() { RunTask(TASK_READ); }
  void WritePhone() { RunTask(TASK_WRITE); }
  // Called before a phone task's worker starts: from then until the task has its own context, a
  // cancel is kept for that context instead of going to the previous task's.
  void PrepareTask();
  void RequestCancel();
  // Loads one top-level item's subtree from a backup file into memory.
  void ReadFile(int item, const BSTR& fileName);
  // Saves one top-level item's subtree to a backup file, left read-only. The old file is
  // replaced only by a completely written new one.
  void WriteFile(int item, const BSTR& fileName);
  // The phone clock. A phone that refuses it is reported by an event, never thrown; get then
  // gives 0.0.
  void GetPhoneDateTime(DATE* value);
  void SetPhoneDateTime(DATE value);
  // Whether the item's records in memory would all go to the SIM: only SIM contacts that fit in
  // the SIM's capacity do. No record of the item in memory throws CHRException(0x80040071).
  bool IsWrittenToSim(int item);

  // The engine item of a PIT; CHRException(0x80040072) for an unmapped one.
  int ItemFromPit(int pit) const { return ::ItemFromPit(itemMap, pit); }
  // A new, empty memory in place of the old one; CHRException(E_OUTOFMEMORY) when there is no room.
  CPhone& ReplaceMemory();
  // The root of the memory; null without memory.
  const CPhone* GetMemory() const noexcept { return memory.get(); }
  CEngineItemCollection& Catalogue() noexcept { return *catalogue; }

  // ITaskHost
  void OnAdapterError(HRESULT hr, int pit) override;
  void OnComError(const _com_error& e, int pit) override;
  void OnProgress(CTaskContext& ctx, int pit) override;
  bool QuerySelected(int pit, bool& out) override;
  bool QuerySupported(int pit, bool& out) override;
  void SetInMemory(int pit) override;
  std::optional<LONG> GetSimCapacity(CTaskContext& ctx) override;

  // The product code stored in memory (the memory root's PIT_PHONE_PRODUCT); "" without memory.
  CString& GetMemoryProductCode(CString& str);

  // IEngineItemListener
  void OnMemoryItemFound(int queryItem, int foundItem, int parentItem) override;
  void OnSupportedItemFound(int queryItem, int foundItem, int parentItem) override;

  // IDeviceListener, called on the connection library's thread. An attach refreshes every phone
  // fact (and the support flags when the product code changed); QCL failures become events.
  void OnPhoneAttached(const BSTR& productCode) override;
  void OnPhoneRemoved() override;

  // IFileLoadListener
  void MarkInMemory(int pit) override;

 private:
  // The creating thread's cache on that thread; elsewhere a fresh one that `local` keeps for
  // the caller's operation, so QCL objects are only used on the thread that made them.
  CQclServiceCache& ChooseCache(std::optional<CQclServiceCache>& local);
  // The common body of erase, read and write.
  void RunTask(TaskKind kind);
  // A new task context in place of the last one.
  CTaskContext& NewTaskContext(TaskKind kind, CQclServiceCache& cache);
  // The task context, created for a query when no task made one, set to the attached model.
  CTaskContext& QueryContext();
  // Capacity of the SIM phonebook; nothing (after an AdapterError event for 150) on failure.
  std::optional<LONG> ReadSimCapacity(CQclServiceCache& cache, bool legacy);
  // The phone facts that an attach reads; on failure an event (item -1) and "" or 0.
  CString ReadPhoneId(CQclServiceCache& cache, bool legacy);
  int ReadMediaType(CQclServiceCache& cache);
  int ReadNetworkType(CQclServiceCache& cache);
  // Runs the clock call of the model's kind on the creating thread's services; false (after
  // its event) when the phone refused it.
  template <class LegacyCall, class CurrentCall>
  bool CallClock(LegacyCall legacyCall, CurrentCall currentCall);

  IEngineEvents* Events() const noexcept { return events.load(std::memory_order_acquire); }
  void RaiseAdapterError(long code, int item);
  void RaiseComError(const _com_error& e, int item);
  // The adapter error of the interface's last failed call, as an AdapterError event.
  template <class Interface>
  void RaiseAdapterErrorOf(Interface& failed, int item);

  // The phone facts and the catalogue's support flags, written by device notifications while
  // tasks and client calls read them. Never held while an event is raised.
  CCriticalSection factsLock;
  CString phoneType;
  CString phoneId;
  int mediaType = 0;
  int networkType = 0;
  bool attached = false;

  CQclServiceCache* serviceCache;
  // Guards the task context pointer and the two flags below against a cancel from the client's thread.
  CCriticalSection contextLock;
  std::unique_ptr<CTaskContext> taskContext;
  bool taskStarting = false;   // a task was started and has no context of its own yet
  bool cancelPending = false;  // a cancel came while taskStarting
  std::unique_ptr<CPhone> memory;
  // Stored at the end of construction, while the first attach may already be delivered.
  std::atomic<IEngineEvents*> events{nullptr};
  // While QuerySupport walks the catalogue: where the items found are collected.
  std::vector<std::array<int, 3>>* supportFound = nullptr;
  std::unique_ptr<CEngineItemCollection> catalogue;
  // The PITs a file load has marked in memory so far: a file marks the same few for every record.
  CPitFlags loadMarked;
  tsl::com::ComPtr<CQclNotifySink> notifySink;
  ItemMap itemMap;
  DWORD creatorThreadId;
};

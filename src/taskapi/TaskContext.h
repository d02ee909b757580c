// CTaskContext: the one argument of every phone item operation. Phone items reach the engine
// only through it: selection and support of their PIT, progress, failures, what they read
// into memory, the model's peculiarities and the QCL services of the task's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "qcl/ModelTraits.h"
#include "taskapi/PitFlags.h"
#include "taskapi/QclServiceCache.h"
#include "platform/comerror.h"
#include "platform/cstring.h"
#include "platform/hresult.h"

class ITaskHost;

enum TaskKind {
  TASK_ERASE = 0,
  TASK_READ = 1,
  TASK_WRITE = 2,
};

class CTaskContext {
 public:
  // engine may be null: the services then give their defaults.
  CTaskContext(TaskKind kind, ITaskHost* engine, CQclServiceCache* services);
  CTaskContext(const CTaskContext&) = delete;
  CTaskContext& operator=(const CTaskContext&) = delete;
  virtual ~CTaskContext() = default;

  // Services marked "cancellation point" first call CheckCancel.

  // A pending cancel request is consumed and thrown as CCancelException, once per request.
  void CheckCancel();
  // Called from the client's thread while the task runs on its worker.
  void RequestCancel() noexcept { cancelRequested.store(true, std::memory_order_relaxed); }

  bool IsSelected(int pit);   // true without an engine
  bool IsSupported(int pit);  // true without an engine
  // Chosen for the task: supported and then (only if supported) selected.
  bool IsChosen(int pit) { return IsSupported(pit) && IsSelected(pit); }
  int AddToProgressTotal(int n);             // cancellation point; returns n
  int ReportProgress(int pit, int increment);  // cancellation point; current never passes total
  void MarkInMemory(int pit);
  void ReportAdapterError(HRESULT hr, int pit);      // cancellation point
  void ReportComError(const _com_error& e, int pit);  // cancellation point
  // Reports hr with the calling thread's current error object (may be none); cancellation point.
  void ReportFailure(HRESULT hr, int pit);
  // The product code of the phone the task works on; cancellation point; "" until SetPhoneModel.
  CString& GetPhoneType(CString& str);
  // The SIM phonebook's capacity; cancellation point; nothing without an engine.
  std::optional<LONG> GetSimCapacity();

  // The task's phone: its product code, and phoneModel = the model number of that code, -1
  // when the table has no such code.
  void SetPhoneModel(const CString& productCode);
  bool IsLegacyModel() const;
  bool IsFeatureAvailable(int feature) const;
  bool HasTrait(ModelTrait trait) const;  // of the product code table's row for phoneModel
  bool IsGsmPhone() const;
  bool IsTdmaPhone() const;
  // The model's "UsesQclCal" and "WAPBearers" registry values; false when they cannot be read.
  bool UsesQclCalendar();
  bool IsWapBearerEnabled(int bit);

  // While one lives, each PIT's selection and support are asked of the engine once, and a PIT
  // already marked in memory is not marked again: a walk over thousands of records asks the same
  // few questions for every one, and no answer can change while a task walks a list.
  class CFactsMemo {
   public:
    explicit CFactsMemo(CTaskContext& ctx);
    ~CFactsMemo();
    CFactsMemo(const CFactsMemo&) = delete;
    CFactsMemo& operator=(const CFactsMemo&) = delete;

   private:
    CTaskContext& ctx_;
    bool owner_;  // the outermost one; those inside it leave its answers in place
  };

  int GetProgressTotal() const { return progressTotal; }
  int GetProgressCurrent() const { return progressCurrent; }
  void ResetProgress();

  int phoneModel = -1;
  int networkType = 0;
  int kind;
  int progressCurrent = 0;
  int progressTotal = 0;
  CString phoneType;
  ITaskHost* engine;
  CQclServiceCache* services;  // the QCL services phone items must use for this task
  std::atomic<bool> cancelRequested{false};

 private:
  enum Fact : std::uint8_t {
    kSelectedKnown = 1,
    kSelected = 2,
    kSupportedKnown = 4,
    kSupported = 8,
    kMarked = 16,
  };
  CPitFlags facts;  // while a CFactsMemo lives
};

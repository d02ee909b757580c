// CTSLEngine: the COM object behind the class TSLEngine, the only thing a client holds. One
// state value serialises the public interface (the gate); erase, read and write run on a
// worker thread; every failure leaves as an HRESULT with an error object. It owns the engine
// core and raises the engine's events through its connection point.
#pragma once

#include <memory>
#include <mutex>

#include "com/EventSource.h"
#include "engine/Engine.h"
#include "engine/EngineEvents.h"
#include "taskapi/QclServiceCache.h"
#include "platform/connpoint.h"
#include "platform/errorinfo.h"
#include "platform/module.h"
#include "tsleng/ITSLEngine.h"

class CTSLEngine final : public tsl::com::Object<ISupportErrorInfo, IConnectionPointContainer, ITSLEngine>,
                         public IEngineEvents {
 public:
  // Builds the service cache and the engine (which subscribes to device notifications); a
  // failure there throws, and the class factory turns that into E_OUTOFMEMORY.
  CTSLEngine();
  // Aggregates the free-threaded marshaler once the object holds its first reference.
  HRESULT FinalConstruct();

  // Whether a worker thread of this module has yet to end; the module must stay loaded until
  // none has, even after the last object is gone.
  static bool WorkersRunning();

  // ITSLEngine
  HRESULT get_State(TSLEngState* state) override;
  HRESULT GetPhoneInfo(BSTR* phoneId, BSTR* phoneType, MediaType* mediaType) override;
  HRESULT Initialize() override;
  HRESULT QueryMemory(TSLEngItem item) override;
  HRESULT QuerySupport(TSLEngItem item) override;
  HRESULT Select(TSLEngItem item, VARIANT_BOOL checked) override;
  HRESULT ErasePhone() override;
  HRESULT ReadPhone() override;
  HRESULT WritePhone() override;
  HRESULT Cancel(VARIANT_BOOL* cancelStarted) override;
  HRESULT ReadFile(TSLEngItem item, const BSTR& filename) override;
  HRESULT WriteFile(TSLEngItem item, const BSTR& filename) override;
  HRESULT get_PhoneDateTime(DATE* dateTime) override;
  HRESULT put_PhoneDateTime(DATE dateTime) override;
  HRESULT IsWrittenToSim(TSLEngItem item, VARIANT_BOOL* isWrittenToSim) override;

  // ISupportErrorInfo
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

  // IConnectionPointContainer
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // IEngineEvents
  void AdapterError(long code, int item) override;
  void ComError(const _com_error& e, int item) override;
  void DeviceNotify(int val) override;
  void ProgressResp(long total, long current, int item) override;
  void QueryMemoryResp(int query, int found, int parent) override;
  void QuerySupportResp(int query, int found, int parent) override;

 protected:
  // May run on a worker thread, when the worker held the last reference.
  ~CTSLEngine() override;
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  void SetState(TSLEngState newState);
  // The gate: from idle to the working state in one step (for a task, the engine told it is
  // starting), then the event. False (and no event) in any other state.
  bool Enter(TSLEngState working, bool startsTask = false);
  // A gated synchronous method: the gate, the body in the guarded region, back to idle.
  template <class Body>
  HRESULT Gated(TSLEngState working, Body&& body);
  // An asynchronous method: the gate, then a worker thread running `proc` with this object.
  HRESULT StartTask(TSLEngState working, UINT (*proc)(void*));
  template <void (CTSLEngine::*Run)()>
  static UINT Worker(void* self);

  void RunErase();
  void RunRead();
  void RunWrite();
  void RunTask(void (CEngine::*task)());

  static void CheckItem(CEngine& engine, TSLEngItem item);

  tsl::com::ModuleLockHolder moduleLock;
  std::mutex stateLock;  // covers `state` only; never held while an event is raised
  TSLEngState state = TSL_ENG_STATE_UNKNOWN;
  CEventSource eventSource{*this};
  std::unique_ptr<CQclServiceCache> serviceCache;
  std::unique_ptr<CEngine> engine;
  tsl::com::ComPtr<IUnknown> freeThreadedMarshaler;
};

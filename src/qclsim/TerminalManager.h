// The terminal manager: notifications through its connection point, the current terminal,
// the clock of current models, and the simulator's control interface.
#pragma once

#include <map>
#include <mutex>

#include "platform/connpoint.h"
#include "qcl/QclTerminal.h"
#include "qclsim/Notifier.h"
#include "qclsim/QclSimControl.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CTerminalManager final
    : public CSimObject<IQclTerminalManager, IConnectionPointContainer, IQclSimControl>,
      private INotifyTarget {
 public:
  CTerminalManager();
  ~CTerminalManager() override;

  HRESULT StartNotifications() override;
  HRESULT StopNotifications() override;
  HRESULT GetCurrentTerminal(IQclTerminal** terminal) override;
  HRESULT GetDateTime(DATE* value) override;
  HRESULT SetDateTime(DATE value) override;

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  HRESULT SetImagePath(const BSTR& path) override;
  HRESULT GetImagePath(BSTR* path) override;
  HRESULT Attach() override;
  HRESULT Remove() override;
  HRESULT SwitchImage(const BSTR& path) override;
  HRESULT Flush() override;
  HRESULT WaitForNotifications() override;
  HRESULT SetFault(const BSTR& operation, LONG count, HRESULT hr, LONG adapterError) override;
  HRESULT SetDelay(const BSTR& operation, LONG milliseconds) override;
  HRESULT ClearFaults() override;
  HRESULT GetCallCount(const BSTR& operation, LONG* count) override;
  HRESULT GetNetworkType(LONG* networkType) override;
  HRESULT GetOperationCount(LONG* count) override;
  HRESULT GetOperation(LONG index, BSTR* name) override;

 private:
  // The one connection point, for IQclTerminalEvents; it lives and dies with its manager.
  class CConnectionPoint final : public IConnectionPoint {
   public:
    explicit CConnectionPoint(CTerminalManager& owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

   private:
    CTerminalManager& owner_;
  };

  std::vector<tsl::com::ComPtr<IQclTerminalEvents>> Sinks() override;
  void Stop();

  CConnectionPoint point_{*this};
  std::mutex sinksMutex_;
  std::map<DWORD, tsl::com::ComPtr<IQclTerminalEvents>> sinks_;
  DWORD nextCookie_ = 1;
  bool started_ = false;  // guarded by the model lock
};

}  // namespace tsl::qclsim

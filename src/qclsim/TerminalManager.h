// The terminal manager: notifications through its connection point, the current terminal,
// the clock of current models, and the simulator's control interface.
#pragma once

#include "platform/connectionpoint.h"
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
  HRESULT HoldImageLock(const BSTR& path) override;
  HRESULT ReleaseImageLock(const BSTR& path) override;

 private:
  std::vector<tsl::com::ComPtr<IQclTerminalEvents>> Sinks() override;
  void Stop();

  // The one connection point, for IQclTerminalEvents; it lives and dies with its manager.
  tsl::com::CConnectionPoint<IQclTerminalEvents> point_{*this};
  bool started_ = false;  // guarded by the model lock
};

}  // namespace tsl::qclsim

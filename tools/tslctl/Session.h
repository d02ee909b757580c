// One run of the engine: registration on first use, the simulated phone's control interface,
// the engine created by its ProgID with the client's sink connected, and the phone attached.
#pragma once

#include <filesystem>
#include <string>

#include "platform/connpoint.h"
#include "qclsim/QclSimControl.h"
#include "tsleng/tsleng.h"
#include "tslctl/EventSink.h"
#include "tslctl/Options.h"

namespace tslctl {

class CSession {
 public:
  // Throws CFailure when the engine cannot be created or the phone does not attach in time.
  CSession(const Options& options, bool attachPhone);
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;
  // Lets a running task end first, then disconnects the sink and releases the engine.
  ~CSession();

  ITSLEngine& Engine() { return *engine_.Get(); }
  IQclSimControl& Sim() { return *sim_.Get(); }
  CEventSink& Sink() { return *sink_.Get(); }

  // Whether the engine is erasing, reading, writing or cancelling.
  bool TaskRunning();
  // Waits for the running task's last StateChanged; Ctrl-C meanwhile calls Cancel once and
  // goes on waiting. Returns whether Ctrl-C was pressed.
  bool WaitForTask();
  // SetImagePath and Attach (or SwitchImage when a phone is attached); returns once the engine
  // told the sink of the attach, or fails with the simulator's HRESULT or RPC_E_TIMEOUT.
  HRESULT AttachPhone(const std::filesystem::path& image);
  // Remove; returns once the engine told the sink of the removal (S_FALSE: no phone was there).
  HRESULT RemovePhone();

  static constexpr std::chrono::seconds kAttachTimeout{10};

 private:
  HRESULT WaitForNotification(unsigned before, bool attach);

  bool quiet_ = false;
  bool comInitialized_ = false;
  tsl::com::ComPtr<IQclSimControl> sim_;
  tsl::com::ComPtr<ITSLEngine> engine_;
  tsl::com::ComPtr<CEventSink> sink_;
  tsl::com::ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

}  // namespace tslctl

/*
 * Brings up the engine and the simulated phone, connects the event sink between them and the
 * client, and takes it all down in reverse. Calls return before their effects are complete, so the
 * waiting methods watch the state and the attach and removal counts that the sink gathers from
 * engine events. The sink must therefore be connected before a phone is attached, and stay
 * connected until the last task has ended.
 */
#include "tslctl/Session.h"

#include <cstdio>

#include "platform/com.h"
#include "tslctl/Failure.h"
#include "tslctl/Install.h"
#include "tslctl/Interrupt.h"

namespace tslctl {

namespace {

// Cancelling counts as running, so a wait goes on until the cancelled task has really stopped.
bool IsTaskState(TSLEngState state) {
  return state == TSL_ENG_STATE_ERASING_PHONE || state == TSL_ENG_STATE_READING_PHONE ||
         state == TSL_ENG_STATE_WRITING_PHONE || state == TSL_ENG_STATE_CANCELING;
}

// Looks the ProgID up in the registry and loads the object into this process; hr keeps the failure
// of whichever step came first.
template <class T>
tsl::com::ComPtr<T> Create(const char* progId, const char* what) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(progId, &clsid);
  tsl::com::ComPtr<T> object;
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, tsl::com::InterfaceId<T>,
                          reinterpret_cast<void**>(&object));
  }
  if (FAILED(hr)) {
    throw CFailure(std::string("cannot create ") + what + " (" + progId + "): " + FailureWithCode(hr) +
                   RegistryCause());
  }
  return object;
}

}  // namespace

CSession::CSession(const Options& options, bool attachPhone) : quiet_(options.quiet) {
  // Must come before the first Create, which can find only registered classes.
  const Registration registration = EnsureRegistered();
  if (registration == Registration::FirstUse && !quiet_) {
    std::fprintf(stderr, "tslctl: first use: registered libtsleng.so and libqclsim.so and imported the model table\n");
  } else if (registration == Registration::Renewed && !quiet_) {
    std::fprintf(stderr,
                 "tslctl: the modules changed since they were registered: registered libtsleng.so and libqclsim.so "
                 "again and imported the model table\n");
  }
  // S_FALSE, for a thread already initialized, is a success that needs its CoUninitialize too;
  // after a failure there must be none.
  comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));

  // No image until the sink listens, so that the client hears the attach it waits for.
  sim_ = Create<IQclSimControl>(kQclSimTerminalManagerProgId, "the simulated phone");
  sim_->SetImagePath(BSTR(u""));
  engine_ = Create<ITSLEngine>(kTSLEngineVersionIndependentProgId, "the engine");

  sink_ = tsl::com::MakeObject<CEventSink>();
  const auto container = engine_.As<IConnectionPointContainer>();
  HRESULT hr = container ? container->FindConnectionPoint(IID_ITSLEngineNotify, &point_) : E_NOINTERFACE;
  if (SUCCEEDED(hr)) hr = point_->Advise(static_cast<ITSLEngineNotify*>(sink_.Get()), &cookie_);
  if (FAILED(hr)) throw CFailure("cannot connect to the engine's events: " + FailureWithCode(hr));
  TSLEngState state = TSL_ENG_STATE_UNKNOWN;
  // Events report changes only, so the sink is given the state to start from.
  engine_->get_State(&state);
  sink_->SetState(state);

  if (!attachPhone) return;
  bool madeCopy = false;
  const std::filesystem::path image = PhoneImage(options.phone, madeCopy);
  if (madeCopy && !quiet_) std::fprintf(stderr, "tslctl: first use: made the phone %s from the demo phone\n", image.c_str());
  if (const HRESULT attached = AttachPhone(image); FAILED(attached)) {
    throw CFailure(attached == HRESULT_FROM_WIN32(ERROR_TIMEOUT)
                       ? "no phone attached within " + std::to_string(kAttachTimeout.count()) + " s (image " +
                             image.string() + ")"
                       : "cannot attach the phone " + image.string() + ": " + FailureText(attached));
  }
}

// The wait needs the sink still connected, so it comes first. The interfaces are reset by hand
// because members are otherwise released after this body, and so after CoUninitialize.
CSession::~CSession() {
  if (engine_ && TaskRunning()) WaitForTask();
  if (sink_) sink_->SetListener(nullptr);
  if (point_) point_->Unadvise(cookie_);
  point_.Reset();
  engine_.Reset();
  sim_.Reset();
  if (comInitialized_) CoUninitialize();
}

bool CSession::TaskRunning() { return IsTaskState(sink_->GetStatus().state); }

bool CSession::WaitForTask() {
  bool cancelled = false;
  // Waits in slices of 50 ms so that Ctrl-C is noticed while no event arrives. With no task
  // running it returns at once.
  while (!sink_->WaitFor([](const CEventSink::Status& s) { return !IsTaskState(s.state); },
                         std::chrono::milliseconds(50))) {
    if (Interrupted() && !cancelled) {
      cancelled = true;
      if (!quiet_) std::fprintf(stderr, "tslctl: cancelling (Ctrl-C again quits at once)\n");
      VARIANT_BOOL started = VARIANT_FALSE;
      engine_->Cancel(&started);
    }
  }
  return Interrupted();
}

HRESULT CSession::AttachPhone(const std::filesystem::path& image) {
  // Read before the switch, because the notification may arrive before SwitchImage returns; a
  // count taken afterwards would include it, and the wait would time out.
  const unsigned before = sink_->GetStatus().attaches;
  if (const HRESULT hr = sim_->SwitchImage(BSTR(Utf8ToUtf16(image.string()))); FAILED(hr)) return hr;
  return WaitForNotification(before, true);
}

HRESULT CSession::RemovePhone() {
  const unsigned before = sink_->GetStatus().removals;
  const HRESULT hr = sim_->Remove();
  // Only S_OK promises a removal event. Waiting after S_FALSE would last the full ten seconds and
  // report a timeout.
  return hr == S_OK ? WaitForNotification(before, false) : hr;
}

HRESULT CSession::WaitForNotification(unsigned before, bool attach) {
  const bool arrived = sink_->WaitFor(
      [&](const CEventSink::Status& s) { return (attach ? s.attaches : s.removals) > before; }, kAttachTimeout);
  return arrived ? S_OK : HRESULT_FROM_WIN32(ERROR_TIMEOUT);
}

}  // namespace tslctl

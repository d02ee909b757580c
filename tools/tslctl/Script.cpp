/*
 * Plays a script against one engine session: RunScript reads a line and has it parsed, then
 * CScriptRunner makes the call and prints its result line. Engine events reach OnEvent while calls
 * are under way, and the sink's lock keeps results, events and the flags they share in order. A
 * call that fails is remembered and the script goes on, but a line that does not parse ends the
 * script with an exception. The exit status is settled once the last task has ended.
 */
#include "tslctl/Script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "tslctl/Failure.h"
#include "tslctl/Format.h"
#include "tslctl/Interrupt.h"
#include "tslctl/ScriptLine.h"
#include "tslctl/Session.h"

namespace tslctl {

namespace {

// getline allocates and enlarges this block with malloc and realloc, so it must go back through
// free, also when a bad line throws out of RunScript.
struct LineBuffer {
  char* data = nullptr;
  std::size_t capacity = 0;
  ~LineBuffer() { std::free(data); }
};

// VARIANT_TRUE is -1, so a plain 1 prints as "?" and does not pass for true.
const char* Bool(VARIANT_BOOL value) { return value == VARIANT_TRUE ? "true" : value == VARIANT_FALSE ? "false" : "?"; }

class CScriptRunner {
 public:
  explicit CScriptRunner(const Options& options) : session_(options, true) {
    session_.Sink().SetListener([this](const EngineEvent& e) { OnEvent(e); });
  }

  // The members declared after session_ are destroyed before it, and the session's destructor may
  // still wait for a task. Without this, an event from that task would reach pending_ and the
  // flags after their end.
  ~CScriptRunner() { session_.Sink().SetListener(nullptr); }

  // Runs one parsed line; returns whether it failed.
  bool Execute(const ScriptCall& call) {
    // Waiting and sleeping leave inCall_ false, so events print as they arrive and the verb's own
    // line comes last.
    if (call.verb == Verb::Wait) {
      session_.WaitForTask();
      Print("wait");
      return false;
    }
    if (call.verb == Verb::Sleep) {
      std::this_thread::sleep_for(std::chrono::milliseconds(call.number));
      Print("sleep");
      return false;
    }
    // The lock is held only to set the flag, not during the call, because OnEvent needs it for the
    // events that the call brings about.
    session_.Sink().Locked([this] { inCall_ = true; });
    // Clears the thread's error object, so that a failure that sets none prints null and not the
    // text of an earlier call.
    SetErrorInfo(0, nullptr);
    std::string values;
    const HRESULT hr = Call(call, values);
    std::string line = std::string(VerbName(call.verb)) + " " + HResultText(hr);
    if (SUCCEEDED(hr)) {
      line += values;
    } else {
      tsl::com::ComPtr<IErrorInfo> info;
      const std::optional<std::string> text = GetErrorInfo(0, &info) == S_OK ? Description(info.Get()) : std::nullopt;
      line += " ErrorInfo=" + (text ? Quote(*text) : std::string("null"));
    }
    // The result line, the held events and the reset of inCall_ share one locked step. If the lock
    // were dropped between them, a new event could print ahead of older ones still in pending_.
    session_.Sink().Locked([&] {
      Write(line);
      for (const std::string& pending : pending_) Write(pending);
      pending_.clear();
      inCall_ = false;
    });
    return FAILED(hr);
  }

  bool TaskFailed() {
    bool failed = false;
    session_.Sink().Locked([&] { failed = taskFailed_; });
    return failed;
  }

  CSession& Session() { return session_; }

 private:
  // Under the sink's lock.
  void OnEvent(const EngineEvent& e) {
    // Only a ComError whose second argument is -1 makes the script fail; one with another value
    // there is printed and leaves the exit status alone.
    if (e.kind == EventKind::ComError && e.args[1] == -1) taskFailed_ = true;
    const std::string line = FormatEvent(e);
    if (inCall_ && !e.onCallingThread) pending_.push_back(line);
    else Write(line);
  }

  void Write(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
  }

  void Print(const std::string& line) {
    session_.Sink().Locked([&] { Write(line); });
  }

  // Output values are put into text even when the call fails; Execute appends them only on
  // success.
  HRESULT Call(const ScriptCall& c, std::string& values) {
    ITSLEngine& engine = session_.Engine();
    const auto item = static_cast<TSLEngItem>(c.item);
    const BSTR text(Utf8ToUtf16(c.text));
    switch (c.verb) {
      case Verb::State: {
        TSLEngState state = TSL_ENG_STATE_UNKNOWN;
        const HRESULT hr = engine.get_State(&state);
        values = " State=" + std::to_string(state);
        return hr;
      }
      case Verb::GetPhoneInfo: {
        BSTR id, type;
        MediaType media = MEDIA_UNKNOWN;
        const HRESULT hr = engine.GetPhoneInfo(&id, &type, &media);
        values = " PhoneId=" + Quote(Utf16ToUtf8(id.str())) + " PhoneType=" + Quote(Utf16ToUtf8(type.str())) +
                 " MediaType=" + std::to_string(media);
        return hr;
      }
      case Verb::Initialize: return engine.Initialize();
      case Verb::QueryMemory: return engine.QueryMemory(item);
      case Verb::QuerySupport: return engine.QuerySupport(item);
      case Verb::Select: return engine.Select(item, c.checked);
      case Verb::ErasePhone: return engine.ErasePhone();
      case Verb::ReadPhone: return engine.ReadPhone();
      case Verb::WritePhone: return engine.WritePhone();
      case Verb::Cancel: {
        VARIANT_BOOL started = VARIANT_FALSE;
        const HRESULT hr = engine.Cancel(&started);
        values = std::string(" cancelStarted=") + Bool(started);
        return hr;
      }
      case Verb::ReadFile: return engine.ReadFile(item, text);
      case Verb::WriteFile: return engine.WriteFile(item, text);
      case Verb::GetPhoneDateTime: {
        DATE date = 0;
        const HRESULT hr = engine.get_PhoneDateTime(&date);
        values = " pDateTime=" + DateNumber(date);
        return hr;
      }
      case Verb::PutPhoneDateTime: return engine.put_PhoneDateTime(c.date);
      case Verb::IsWrittenToSim: {
        VARIANT_BOOL onSim = VARIANT_FALSE;
        const HRESULT hr = engine.IsWrittenToSim(item, &onSim);
        values = std::string(" IsWrittenToSim=") + Bool(onSim);
        return hr;
      }
      // Attaching and removing go through the session, not straight to the simulator, because the
      // session also waits until the sink has heard of the change. The next script line then finds
      // it done.
      case Verb::SimAttach: return session_.AttachPhone(c.text);
      case Verb::SimRemove: return session_.RemovePhone();
      case Verb::SimDelay: return session_.Sim().SetDelay(text, c.number);
      case Verb::SimFault: return session_.Sim().SetFault(text, c.number, c.hr, c.adapterError);
      case Verb::SimClear: return session_.Sim().ClearFaults();
      // RunScript skips None and Execute handles the other two itself, so these cases only
      // complete the switch.
      case Verb::None:
      case Verb::Wait:
      case Verb::Sleep: break;
    }
    return E_UNEXPECTED;
  }

  CSession session_;
  bool inCall_ = false;  // guarded by the sink's lock, as are the two below
  bool taskFailed_ = false;
  std::vector<std::string> pending_;
};

}  // namespace

int RunScript(const Options& options) {
  const std::string name = options.args.empty() ? "-" : options.args[0];
  const auto close = [](std::FILE* f) {
    if (f != stdin) std::fclose(f);
  };
  // Opened before the runner exists, so a wrong file name fails without starting the engine. The
  // deleter leaves stdin open, as it was not opened here.
  const std::unique_ptr<std::FILE, decltype(close)> input(name == "-" ? stdin : std::fopen(name.c_str(), "r"), close);
  if (!input) throw CFailure("cannot open " + name + ": " + std::strerror(errno));

  CScriptRunner runner(options);
  bool failed = false;
  int number = 0;
  LineBuffer buffer;
  while (!Interrupted()) {
    const ssize_t length = getline(&buffer.data, &buffer.capacity, input.get());
    if (length < 0) break;  // the end, or a read that Ctrl-C interrupted
    // Blank and comment lines count too, so the number in an error message matches the script
    // file.
    ++number;
    std::string_view line(buffer.data, static_cast<std::size_t>(length));
    if (line.ends_with('\n')) line.remove_suffix(1);
    ScriptCall call;
    std::string error;
    if (!ParseScriptLine(line, call, error)) {
      // The lines before this one have already run, and their effects stay.
      throw CFailure(name + ":" + std::to_string(number) + ": " + error, kExitUsage);
    }
    if (call.verb != Verb::None) failed |= runner.Execute(call);
  }
  // A task still running finishes (its events printed) before the engine goes.
  if (runner.Session().TaskRunning()) runner.Session().WaitForTask();
  // Ctrl-C decides the status even if calls failed before it.
  if (Interrupted()) return kExitInterrupted;
  return failed || runner.TaskFailed() ? kExitFailure : kExitOk;
}

}  // namespace tslctl

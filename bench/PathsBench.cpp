// The whole paths of a phonebook of N contacts (a name and three numbers each), a calendar of N
// meetings, an inbox of N messages and N SMS parameter sets, on a copy of the demo phone: the
// engine's read task and write task on the simulated phone (the image loaded at the attach and
// saved at the removal), and the backup files of the phonebook and the settings saved and loaded. Each
// reports its time per run and, as x_iconv, its ratio to iconv converting the same file in the
// same run; the load reports the bytes the loaded tree holds per stored field, counted by the
// program's own operator new and the item pool.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "items/ItemPool.h"
#include "items/ObjectPhoneItem.h"
#include "items/Phone.h"
#include "items/PropertyPhoneItem.h"
#include "platform/com.h"
#include "platform/registry.h"
#include "qclsim/QclSimControl.h"
#include "tsleng/TSLEngineTypes.h"

// Live heap bytes as the allocator hands them out (its rounding included).
namespace {
std::atomic<long long> liveBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;

class CountingEvents final : public IEngineEvents {
 public:
  void AdapterError(long, int) override { ++failures; }
  void ComError(const _com_error&, int) override { ++failures; }
  void DeviceNotify(int) override {}
  void ProgressResp(long, long, int) override { ++progress; }
  void QueryMemoryResp(int, int, int) override {}
  void QuerySupportResp(int, int, int) override {}

  std::atomic<long> failures{0};
  std::atomic<long> progress{0};
};

// The registry with the model table and the simulated phone registered, in a folder of the run's own.
const fs::path& WorkDir() {
  static const fs::path dir = [] {
    const char* base = std::getenv("TSL_BENCH_DIR");
    std::string pattern = ((base ? fs::path(base) : fs::temp_directory_path()) / "paths-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    ::unsetenv(kQclSimImageVariable);
    ::setenv("TSL_REGISTRY", (fs::path(pattern) / "registry.reg").c_str(), 1);
    ::setenv("TSL_PHONE_WAIT_MAX_MS", "1", 1);
    std::string message;
    if (tsl::registry::ImportRegFile(TSL_MODELS_REG, &message) != static_cast<LONG>(ERROR_SUCCESS)) std::abort();
    void* library = dlopen(QCLSIM_LIBRARY, RTLD_NOW);
    if (library == nullptr) std::abort();
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
    if (registerServer == nullptr || registerServer() != S_OK) std::abort();
    static std::string made = pattern;
    std::atexit([] { fs::remove_all(made); });
    return fs::path(pattern);
  }();
  return dir;
}

// A part of the phone the paths are timed for: the engine item read and written, and how the
// demo phone is given N records of it.
struct Part {
  const char* name;
  TSLEngItem item;
  void (*fill)(nlohmann::ordered_json& image, int records);
  TSLEngItem file;  // the backup file that holds the part
};

// N contacts of a name and three numbers each.
const Part kContacts{"contacts", TSL_ENG_ITEM_CONTACTS, [](nlohmann::ordered_json& image, int contacts) {
  auto list = nlohmann::ordered_json::array();
  for (int i = 1; i <= contacts; ++i) {
    const std::string n = std::to_string(i);
    list.push_back({{"location", i},
                    {"fields", {{1, "Contact Name " + n}, {7, "+3580" + n}, {9, "+35840" + n}, {8, "+3589" + n}}}});
  }
  image["phonebook"]["phone"]["capacity"] = contacts;
  image["phonebook"]["phone"]["contacts"] = std::move(list);
}, TSL_ENG_ITEM_PHONEBOOK};

// N meetings, each the demo's first calendar entry under a subject of its own.
const Part kCalendar{"calendar", TSL_ENG_ITEM_CALENDAR, [](nlohmann::ordered_json& image, int meetings) {
  const nlohmann::ordered_json first = image["calendar"]["entries"][0];
  auto list = nlohmann::ordered_json::array();
  for (int i = 1; i <= meetings; ++i) {
    nlohmann::ordered_json entry = first;
    entry["location"] = i;
    entry["fields"]["Subject"] = "Meeting " + std::to_string(i);
    list.push_back(std::move(entry));
  }
  image["calendar"]["entries"] = std::move(list);
}, TSL_ENG_ITEM_CALENDAR};

// N messages in the inbox's phone memory, each the demo's first inbox message with a text of its
// own. A folder's locations end at 65,535, so the sizes stop below that.
const Part kMessages{"messages", TSL_ENG_ITEM_MESSAGES_INBOX, [](nlohmann::ordered_json& image, int messages) {
  for (auto& folder : image["messages"]["folders"]) {
    if (folder["number"] != 2) continue;
    const nlohmann::ordered_json first = folder["phone"][0];
    auto list = nlohmann::ordered_json::array();
    for (int i = 1; i <= messages; ++i) {
      nlohmann::ordered_json message = first;
      message["location"] = i;
      message["message"]["values"]["7"] = "Message " + std::to_string(i);
      message.erase("title");
      list.push_back(std::move(message));
    }
    folder["phone"] = std::move(list);
  }
}, TSL_ENG_ITEM_MESSAGES};

// N SMS parameter sets, each the demo's first under a name of its own: the longest list of the
// settings (the set count takes 8 bits, so the sizes stop below 256).
const Part kSmsSets{"sms_sets", TSL_ENG_ITEM_SMS_SETTINGS, [](nlohmann::ordered_json& image, int sets) {
  const nlohmann::ordered_json first = image["smsSettings"]["gsmSets"][0];
  auto list = nlohmann::ordered_json::array();
  for (int i = 1; i <= sets; ++i) {
    nlohmann::ordered_json set = first;
    set["name"] = "Set " + std::to_string(i);
    list.push_back(std::move(set));
  }
  image["smsSettings"]["gsmSets"] = std::move(list);
  image["smsSettings"]["setCount"] = sets;
}, TSL_ENG_ITEM_EASE_OF_USE};

// The demo phone with N records of the part, written once per part and N.
std::string ImageOf(const Part& part, int records) {
  const fs::path path = WorkDir() / (std::string(part.name) + "-" + std::to_string(records) + ".json");
  if (fs::exists(path)) return path.string();
  std::ifstream in(TSL_DEMO_PHONE);
  nlohmann::ordered_json image = nlohmann::ordered_json::parse(in);
  part.fill(image, records);
  std::ofstream(path) << image.dump() << '\n';
  return path.string();
}

// Median wall time of `iconv -f FROM` over the file, the process start included.
double IconvSeconds(const std::string& path, const char* from) {
  const std::string command = std::string("iconv -f ") + from + " -t " +
                              (std::string(from) == "UTF-8" ? "UTF-16LE" : "UTF-8") + " '" + path + "' > /dev/null";
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One engine on the simulated phone, as the COM object drives it: tasks on a worker thread.
class Bench {
 public:
  Bench() {
    WorkDir();
    tsl::com::ComPtr<IQclTerminalManager> manager;
    if (CoCreateInstance(CLSID_QclTerminalManager, nullptr, CLSCTX_ALL, IID_IQclTerminalManager,
                         reinterpret_cast<void**>(&manager)) != S_OK)
      std::abort();
    control = manager.As<IQclSimControl>();
    engine = std::make_unique<CEngine>(&events, &cache);
    engine->Initialize();
  }
  void Choose(TSLEngItem item) {
    engine->Select(0, false);
    engine->Select(item, true);
  }
  ~Bench() {
    control->Remove();
    control->SetImagePath(BSTR(u""));
    control->WaitForNotifications();
    engine.reset();
  }

  void Attach(const std::string& image) {
    control->SetImagePath(BSTR(Utf8ToUtf16(image)));
    control->Attach();
    control->WaitForNotifications();
  }
  void Remove() {
    control->Remove();
    control->WaitForNotifications();
  }
  void OnWorker(const std::function<void()>& task) {
    std::thread worker(task);
    worker.join();
  }

  CountingEvents events;
  CQclServiceCache cache;
  tsl::com::ComPtr<IQclSimControl> control;
  std::unique_ptr<CEngine> engine;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

// The backup file of the part with N records, saved once per part and N from a read of the phone.
std::string BackupOf(const Part& part, int records) {
  const fs::path path = WorkDir() / (std::string(part.name) + "-" + std::to_string(records) + ".csv");
  if (fs::exists(path)) return path.string();
  Bench& bench = TheBench();
  bench.Choose(part.item);
  bench.Attach(ImageOf(part, records));
  bench.OnWorker([&] { bench.engine->ReadPhone(); });
  bench.Remove();
  bench.engine->WriteFile(part.file, BSTR(Utf8ToUtf16(path.string())));
  return path.string();
}

std::size_t CountValues(const CPhoneItem& item) {
  const auto* object = dynamic_cast<const CObjectPhoneItem*>(&item);
  if (object == nullptr) return 1;
  std::size_t values = 0;
  for (std::size_t i = 0; i < object->GetChildCount(); ++i) values += CountValues(*object->GetChild(i));
  return values;
}

// Runs one timed step per iteration around untimed preparation; reports seconds per step and
// the ratio to the yardstick.
template <class Prepare, class Step>
void Timed(benchmark::State& state, double yardstick, Prepare prepare, Step step) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    step();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perRun = total / static_cast<double>(state.iterations());
  state.counters["seconds"] = perRun;
  if (yardstick > 0) state.counters["x_iconv"] = perRun / yardstick;
}

void BM_ReadTask(benchmark::State& state, const Part& part) {
  const std::string image = ImageOf(part, static_cast<int>(state.range(0)));
  Bench& bench = TheBench();
  bench.Choose(part.item);
  Timed(state, IconvSeconds(image, "UTF-8"), [] {}, [&] {
    bench.Attach(image);
    bench.OnWorker([&] { bench.engine->ReadPhone(); });
    bench.Remove();
  });
  if (bench.events.failures != 0) state.SkipWithError("the read reported failures");
}

void BM_WriteTask(benchmark::State& state, const Part& part) {
  const std::string image = ImageOf(part, static_cast<int>(state.range(0)));
  Bench& bench = TheBench();
  bench.Choose(part.item);
  bench.Attach(image);
  bench.OnWorker([&] { bench.engine->ReadPhone(); });
  bench.Remove();
  Timed(state, IconvSeconds(image, "UTF-8"), [] {}, [&] {
    bench.Attach(image);
    bench.OnWorker([&] { bench.engine->WritePhone(); });
    bench.Remove();  // saves the image
  });
  if (bench.events.failures != 0) state.SkipWithError("the write reported failures");
}

void BM_SaveBackupOf(benchmark::State& state, const Part& part) {
  const std::string backup = BackupOf(part, static_cast<int>(state.range(0)));
  const std::string copy = backup + ".saved";
  Bench& bench = TheBench();
  bench.engine->ReplaceMemory();
  bench.engine->ReadFile(part.file, BSTR(Utf8ToUtf16(backup)));
  Timed(state, IconvSeconds(backup, "UTF-16LE"), [] {}, [&] {
    bench.engine->WriteFile(part.file, BSTR(Utf8ToUtf16(copy)));
  });
}

void BM_LoadBackupOf(benchmark::State& state, const Part& part) {
  const std::string backup = BackupOf(part, static_cast<int>(state.range(0)));
  Bench& bench = TheBench();
  long long before = 0;
  std::size_t pooledBefore = 0;
  Timed(state, IconvSeconds(backup, "UTF-16LE"),
        [&] {
          bench.engine->ReplaceMemory();
          before = liveBytes.load();
          pooledBefore = CItemPool::GetUsage().blockBytes;
        },
        [&] { bench.engine->ReadFile(part.file, BSTR(Utf8ToUtf16(backup))); });
  const std::size_t values = CountValues(*bench.engine->GetMemory());
  state.counters["fields"] = static_cast<double>(values);
  const auto pooled = static_cast<long long>(CItemPool::GetUsage().blockBytes - pooledBefore);
  state.counters["bytes_per_field"] = static_cast<double>(liveBytes.load() - before + pooled) / static_cast<double>(values);
}

// The phonebook's keep their plain names, which the targets script asks for.
void BM_SaveBackup(benchmark::State& state) { BM_SaveBackupOf(state, kContacts); }
void BM_LoadBackup(benchmark::State& state) { BM_LoadBackupOf(state, kContacts); }

BENCHMARK_CAPTURE(BM_ReadTask, contacts, kContacts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteTask, contacts, kContacts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadTask, calendar, kCalendar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteTask, calendar, kCalendar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadTask, messages, kMessages)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteTask, messages, kMessages)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadTask, sms_sets, kSmsSets)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteTask, sms_sets, kSmsSets)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBackup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBackup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveBackupOf, sms_sets, kSmsSets)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadBackupOf, sms_sets, kSmsSets)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
